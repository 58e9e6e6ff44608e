#include "app/console.h"
#include "app/frmrtr.h"
#include "app/look.h"
#include "app/toolkit.h"
#include "core/sessionlog.h"
#include "core/version.h"
#include "links/commandline.h"

#include <QApplication>
#include <QMessageBox>
#include <QStandardPaths>
#include <QWindow>

#include <cstdio>
#include <variant>

namespace {

// Says the command line's answer and gives its exit code: on the console when there is one, else
// (a shortcut started it, with nowhere to print) in a box, never nothing.
int tell(const CommandLineExit &exit, bool console, int &argc, char **argv)
{
    if (!console) {
        const auto show = [&exit] {
            QMessageBox box(exit.code == kExitDone ? QMessageBox::Information
                                                   : QMessageBox::Critical,
                            exit.code == kExitDone ? QLatin1String(kWindowClass) : kErrorTitle,
                            exit.text.trimmed());
            box.setTextFormat(Qt::PlainText);
            box.exec();
        };
        if (qApp) {
            show();
        } else {
            QApplication boxes(argc, argv);
            show();
        }
        return exit.code;
    }
    // UTF-8 on every system: a path in any script stays whole (the 8-bit code page of Windows
    // would make "??" of it).
    const QString text = exit.text.endsWith(u'\n') ? exit.text : exit.text + u'\n';
    std::fputs(text.toUtf8().constData(), exit.code == kExitDone ? stdout : stderr);
    return exit.code;
}

// The panel's style, unless the toolkit was asked for another, with its focus marks at any scale.
void chooseStyle(CommandLine &line, const QStringList &rawArguments)
{
    line.styleGiven = asksForStyle(rawArguments);
    if (!line.styleGiven && qEnvironmentVariableIsEmpty("QT_STYLE_OVERRIDE")) {
        QApplication::setStyle(kPanelStyle);
    }
    toolkit::scaleFocusMarks();
}

} // namespace

int main(int argc, char *argv[])
{
    // --help and --version need no display: they are answered before the toolkit starts.
    const QStringList rawArguments = programArguments(argc, argv);
    QCoreApplication::setApplicationName(QLatin1String(kWindowClass));
    QCoreApplication::setApplicationVersion(QLatin1String(kVersionText));
    const bool console = attachToConsole();
    const auto finish = [console, &argc, argv](const CommandLineExit &exit) {
        return tell(exit, console, argc, argv);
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
    if (const QString refused = makeFilesFolder(line); !refused.isEmpty()) {
        return finish({kExitBadValue, refused});
    }
    chooseStyle(line, rawArguments);
    QGuiApplication::setDesktopFileName(QLatin1String(kAppId));
    // Made before the window, so that it outlives it and logs until the end.
    std::unique_ptr<SessionLog> log;
    if (!line.logFile.isEmpty()) {
        QString sentence;
        log = SessionLog::openNamed(line.logFile, &sentence);
        if (!log) {
            return finish({kExitBadValue, sentence});
        }
    }
    const QString programFolder = QCoreApplication::applicationDirPath();
    if (programFolder.isEmpty() && line.filesFolder.isEmpty()) {
        QMessageBox::critical(nullptr, kErrorTitle,
                              QStringLiteral("The program's folder cannot be determined, so the "
                                             "names and list files have nowhere to go."));
        return kExitFailed;
    }
#if defined(Q_OS_WIN)
    // The window stays out of the taskbar (a panel open all shift takes no button there) and in
    // Alt+Tab: Windows gives no taskbar button to a window that a hidden window owns. An owned
    // window does not end the program when it closes, so closing it does that here.
    QWidget owner;
    owner.winId();
    QWidget *const windowOwner = &owner;
#else
    // Elsewhere a window cannot leave the taskbar and stay in the window switcher (README).
    QWidget *const windowOwner = nullptr;
#endif
    const QString filesFolder =
        filesFolderFor(line, programFolder, installFolders(),
                       QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    frmRTR window(filesFolder, windowOwner);
    window.applyCommandLine(line);
    if (log) {
        log->writeOpened(QStringLiteral("rtrpanel"), rawArguments,
                         QStringLiteral("files folder: %1").arg(filesFolder));
        window.setSessionLog(log.get());
    }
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
