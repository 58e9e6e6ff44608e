// rtrctl: the panel's takes and name downloads from a script, over TCP or a serial port.
#include "options.h"
#include "run.h"

#include "core/sessionlog.h"
#include "core/version.h"
#include "links/commandline.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <cstdio>

namespace {

// Set in the signal handler and polled by a timer in main, since little else may be done inside a
// handler.
std::atomic_bool interrupted{false};

void onInterrupt(int)
{
    interrupted = true;
}

// Prints an ending and gives the exit code for it. Text without a final line feed gets one; empty
// text prints nothing, so a quiet success leaves no blank line.
int finish(const CtlStop &stop)
{
    if (!stop.text.isEmpty()) {
        const QString text = stop.text.endsWith(u'\n') ? stop.text : stop.text + u'\n';
        std::fputs(text.toUtf8().constData(), stop.code == CtlExit::Done ? stdout : stderr);
    }
    return int(stop.code);
}

// The routes of a takes file (or standard input), all checked before anything is sent.
std::optional<CtlStop> readRoutes(CtlOptions &options)
{
    QFile file;
    const bool opened =
        options.routesFile == QLatin1String("-")
            ? file.open(stdin, QIODevice::ReadOnly)
            : (file.setFileName(options.routesFile), file.open(QIODevice::ReadOnly));
    if (!opened) {
        return CtlStop{CtlExit::BadUsage,
                       QStringLiteral("The takes file \"%1\" cannot be read: %2.")
                           .arg(options.routesFile, file.errorString())};
    }
    const auto parsed = parseRoutes(file.readAll());
    if (const auto *error = std::get_if<RoutesError>(&parsed)) {
        return CtlStop{CtlExit::BadUsage,
                       QStringLiteral("Line %1 of \"%2\" is not a take: %3. Nothing was sent.")
                           .arg(QString::number(error->line), options.routesFile, error->why)};
    }
    options.routes = std::get<std::vector<Route>>(parsed);
    return std::nullopt;
}

} // namespace

int main(int argc, char *argv[])
{
    const QStringList arguments = programArguments(argc, argv);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("rtrctl"));
    QCoreApplication::setApplicationVersion(QLatin1String(kVersionText));
    const auto parsed = parseCtlArguments(arguments);
    if (const auto *stop = std::get_if<CtlStop>(&parsed)) {
        return finish(*stop);
    }
    CtlOptions options = std::get<CtlOptions>(parsed);
    // Runs before the log or the link is opened, so a bad line ends the program with exit code 2
    // and no traffic.
    if (options.command == CtlCommand::Takes) {
        if (const std::optional<CtlStop> stop = readRoutes(options)) {
            return finish(*stop);
        }
    }
    // Declared ahead of run, which is given the bare pointer: locals are destroyed in reverse
    // order, so the log outlives its user.
    std::unique_ptr<SessionLog> log;
    if (!options.logFile.isEmpty()) {
        QString why;
        log = SessionLog::open(options.logFile, &why);
        if (!log) {
            return finish(
                {CtlExit::BadUsage, QStringLiteral("The session log \"%1\" cannot be opened: %2.")
                                        .arg(options.logFile, why)});
        }
        log->event(QStringLiteral("-"), LogEvent::LogOpened,
                   QStringLiteral("rtrctl %1; command line: %2")
                       .arg(QLatin1String(kVersionText), arguments.join(u' ')));
    }

    int code = 0;
    CtlRun run(options, log.get());
    // The slot stores the exit code in main's local, then quit makes exec return so that the code
    // can be handed back.
    QObject::connect(&run, &CtlRun::done, &app, [&code](const CtlStop &stop) {
        code = finish(stop);
        QCoreApplication::quit();
    });
    // An interrupt (Ctrl+C) ends a watch as its end: the log keeps its last lines.
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
    QTimer watchInterrupt;
    QObject::connect(&watchInterrupt, &QTimer::timeout, &run, [&run] {
        // The flag is not cleared, so this repeats every 100 ms until the loop ends;
        // CtlRun::finish ignores calls after its first.
        if (interrupted) {
            run.interrupt();
        }
    });
    watchInterrupt.start(100);
    // Start waits for the event loop because a serial port that fails to open ends the run inside
    // start, and a quit before exec would have no effect.
    QTimer::singleShot(0, &run, &CtlRun::start);
    app.exec();
    return code;
}
