#include "app/commandline.h"
#include "app/frmrtr.h"
#include "app/look.h"
#include "app/version.h"

#include <QApplication>
#include <QMessageBox>
#include <QStandardPaths>

#include <cstdio>
#include <variant>

int main(int argc, char *argv[])
{
    // The command line is read before the toolkit starts: --help, --version and a bad value need
    // no display, and no window opens for them.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    QCoreApplication::setApplicationName(QLatin1String(kWindowClass));
    QCoreApplication::setApplicationVersion(QLatin1String(kVersionText));
    const auto parsed = parseCommandLine(arguments);
    if (const auto *exit = std::get_if<CommandLineExit>(&parsed)) {
        std::fputs(qPrintable(exit->text.endsWith(u'\n') ? exit->text : exit->text + u'\n'),
                   exit->code == 0 ? stdout : stderr);
        return exit->code;
    }
    const CommandLine &line = std::get<CommandLine>(parsed);

    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QLatin1String(kAppId));
    const QString programFolder = QCoreApplication::applicationDirPath();
    if (programFolder.isEmpty() && line.filesFolder.isEmpty()) {
        QMessageBox::critical(nullptr, kErrorTitle,
                              QStringLiteral("The program's folder cannot be determined, so the "
                                             "names and list files have nowhere to go."));
        return 1;
    }
    frmRTR window(
        filesFolderFor(line, programFolder, installFolders(),
                       QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)));
    window.applyCommandLine(line);
    window.show();
    return app.exec();
}
