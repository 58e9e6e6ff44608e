// Writes the panel's icon for the desktop's menu, rtricon SVG-FILE PNG-FILE PNG-SIZE, or for
// the Windows program, rtricon --ico ICO-FILE.
#include "app/icon.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // Counting the program name, this form has three arguments and the other has four, so the two
    // cannot be confused.
    if (arguments.size() == 3 && arguments[1] == QStringLiteral("--ico")) {
        QFile ico(arguments[2]);
        // QFile buffers what it writes, so a full disk may only show at the flush; without it the
        // program could report success.
        if (!ico.open(QIODevice::WriteOnly) ||
            ico.write(iconIco({16, 20, 24, 32, 40, 48, 64, 256})) < 0 || !ico.flush()) {
            std::fprintf(stderr, "rtricon: cannot write %s\n", qPrintable(arguments[2]));
            return 1;
        }
        return 0;
    }
    bool sized = false;
    // value gives an empty string when the argument is absent, so sized stays false and the usage
    // text follows; 0 parses but is refused by the size check.
    const int size = arguments.value(3).toInt(&sized);
    if (arguments.size() != 4 || !sized || size <= 0) {
        std::fprintf(stderr,
                     "usage: rtricon SVG-FILE PNG-FILE PNG-SIZE, or rtricon --ico ICO-FILE\n");
        return 2;
    }
    QFile svg(arguments[1]);
    if (!svg.open(QIODevice::WriteOnly) || svg.write(iconSvg()) < 0 || !svg.flush()) {
        std::fprintf(stderr, "rtricon: cannot write %s\n", qPrintable(arguments[1]));
        return 1;
    }
    if (!iconImage(size).save(arguments[2], "PNG")) {
        std::fprintf(stderr, "rtricon: cannot write %s\n", qPrintable(arguments[2]));
        return 1;
    }
    return 0;
}
