// Writes the panel's icon for the desktop's menu: rtricon SVG-FILE PNG-FILE PNG-SIZE.
#include "app/icon.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    bool sized = false;
    const int size = arguments.value(3).toInt(&sized);
    if (arguments.size() != 4 || !sized || size <= 0) {
        std::fprintf(stderr, "usage: rtricon SVG-FILE PNG-FILE PNG-SIZE\n");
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
