#include "app/commandline.h"
#include "app/frmrtr.h"
#include "app/look.h"
#include "app/version.h"

#include <QApplication>
#include <QMessageBox>
#include <QStandardPaths>
#include <QWindow>

#include <cstdio>
#include <variant>

int main(int argc, char *argv[])
{
    // --help and --version need no display: they are answered before the toolkit starts.
    QStringList rawArguments;
    for (int i = 0; i < argc; ++i) {
        rawArguments.append(QString::fromLocal8Bit(argv[i]));
    }
    QCoreApplication::setApplicationName(QLatin1String(kWindowClass));
    QCoreApplication::setApplicationVersion(QLatin1String(kVersionText));
    auto finish = [](const CommandLineExit &exit) {
        std::fputs(qPrintable(exit.text.endsWith(u'\n') ? exit.text : exit.text + u'\n'),
                   exit.code == 0 ? stdout : stderr);
        return exit.code;
    };
    if (const std::optional<CommandLineExit> exit = helpOrVersion(rawArguments)) {
        return finish(*exit);
    }

    QApplication app(argc, argv);
    // The toolkit took its own options; what it left is the panel's, and a bad value ends the
    // program here, before any window opens.
    const auto parsed = parseCommandLine(QCoreApplication::arguments());
    if (const auto *exit = std::get_if<CommandLineExit>(&parsed)) {
        return finish(*exit);
    }
    CommandLine line = std::get<CommandLine>(parsed);
    line.styleGiven = asksForStyle(rawArguments);
    // The panel's style, unless the toolkit was asked for another.
    if (!line.styleGiven && qEnvironmentVariableIsEmpty("QT_STYLE_OVERRIDE")) {
        QApplication::setStyle(kPanelStyle);
    }
    QGuiApplication::setDesktopFileName(QLatin1String(kAppId));
    const QString programFolder = QCoreApplication::applicationDirPath();
    if (programFolder.isEmpty() && line.filesFolder.isEmpty()) {
        QMessageBox::critical(nullptr, kErrorTitle,
                              QStringLiteral("The program's folder cannot be determined, so the "
                                             "names and list files have nowhere to go."));
        return 1;
    }
#if defined(Q_OS_WIN)
    // The window stays out of the taskbar, as designed, and in Alt+Tab: Windows gives no taskbar
    // button to a window that a hidden window owns. An owned window does not end the program
    // when it closes, so closing it does that here.
    QWidget owner;
    owner.winId();
    QWidget *const windowOwner = &owner;
#else
    // Elsewhere a window cannot leave the taskbar and stay in the window switcher (README).
    QWidget *const windowOwner = nullptr;
#endif
    frmRTR window(
        filesFolderFor(line, programFolder, installFolders(),
                       QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)),
        windowOwner);
    window.applyCommandLine(line);
    window.show();
    if (windowOwner) {
        QObject::connect(window.windowHandle(), &QWindow::visibleChanged, &app, [](bool visible) {
            if (!visible) {
                QCoreApplication::quit();
            }
        });
    }
    return app.exec();
}
