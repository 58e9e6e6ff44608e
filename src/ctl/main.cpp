// rtrctl: the panel's takes and name downloads from a script, over TCP or a serial port.
#include "options.h"
#include "run.h"

#include "core/commands.h"
#include "core/logline.h"
#include "core/routes.h"
#include "core/sessionlog.h"
#include "core/version.h"
#include "links/commandline.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

// The signal that asked rtrctl to end, 0 while none has.
std::atomic_int interruptedBy{0};

void onInterrupt(int signal)
{
    interruptedBy = signal;
}

// Prints the stop's sentence (standard output when done, standard error otherwise) and gives the
// exit code: a done whose words cannot be written out is not done.
int finish(const CtlStop &stop)
{
    if (stop.text.isEmpty()) {
        return int(stop.code);
    }
    const QString text = stop.text.endsWith(u'\n') ? stop.text : stop.text + u'\n';
    FILE *const to = stop.code == CtlExit::Done ? stdout : stderr;
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
    if ((std::fflush(to) != 0 || std::ferror(to)) && to == stdout) {
        std::fprintf(stderr, "Standard output cannot be written: %s.\n", std::strerror(errno));
        return int(CtlExit::Failed);
    }
    return int(stop.code);
}

// The routes of a takes file (or standard input), all checked before anything is sent; a file
// past the bound is refused without being read further.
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
    // A pipe hands over what it has: read until its end or past the bound.
    QByteArray text;
    for (QByteArray more; text.size() <= kMostRoutesBytes &&
                          !(more = file.read(kMostRoutesBytes + 1 - text.size())).isEmpty();) {
        text += more;
    }
    if (text.size() > kMostRoutesBytes) {
        return CtlStop{CtlExit::BadUsage,
                       QStringLiteral("The takes file \"%1\" is larger than %2 bytes. Nothing was "
                                      "sent.")
                           .arg(options.routesFile, QString::number(kMostRoutesBytes))};
    }
    const auto parsed = parseRoutes(text);
    if (const auto *error = std::get_if<RoutesError>(&parsed)) {
        return CtlStop{CtlExit::BadUsage,
                       QStringLiteral("Line %1 of \"%2\" is not a take: %3. Nothing was sent.")
                           .arg(QString::number(error->line), options.routesFile, error->why)};
    }
    options.routes = std::get<std::vector<Route>>(parsed);
    return std::nullopt;
}

// --dry-run: the commands the takes would send, one a line, escaped as the session log writes
// them ("\r" for the carriage return that ends each).
CtlStop dryRun(const CtlOptions &options)
{
    QString text;
    for (const Route &route : options.routes) {
        text += QString::fromLatin1(
                    escapedLogText(takeCommand(route.levels, route.source, route.destination))) +
                u'\n';
    }
    return {CtlExit::Done, text};
}

} // namespace

int main(int argc, char *argv[])
{
    const QStringList arguments = programArguments(argc, argv);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("rtrctl"));
    QCoreApplication::setApplicationVersion(QLatin1String(kVersionText));
    const auto parsed = parseCtlArguments(arguments, QProcessEnvironment::systemEnvironment());
    if (const auto *stop = std::get_if<CtlStop>(&parsed)) {
        return finish(*stop);
    }
    CtlOptions options = std::get<CtlOptions>(parsed);
    if (options.command == CtlCommand::Takes) {
        if (const std::optional<CtlStop> stop = readRoutes(options)) {
            return finish(*stop);
        }
    }
    if (options.dryRun) {
        return finish(dryRun(options));
    }
    std::unique_ptr<SessionLog> log;
    QString logFailure;
    if (!options.logFile.isEmpty()) {
        QString sentence;
        log = SessionLog::openNamed(options.logFile, &sentence);
        if (!log) {
            return finish({CtlExit::BadUsage, sentence});
        }
        // Said once, when it happens; the command goes on, and ends 1 for it.
        QObject::connect(log.get(), &SessionLog::failed, &app, [&](const QString &reason) {
            logFailure = QStringLiteral("The session log \"%1\" failed: %2. What came after "
                                        "is not in it.")
                             .arg(options.logFile, reason);
            std::fprintf(stderr, "%s\n", logFailure.toUtf8().constData());
        });
        log->writeOpened(QStringLiteral("rtrctl"), arguments);
    }

    int code = 0;
    CtlRun run(options, log.get());
    QObject::connect(&run, &CtlRun::done, &app, [&code](const CtlStop &stop) {
        code = finish(stop);
        QCoreApplication::quit();
    });
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
    QTimer watchInterrupt;
    QObject::connect(&watchInterrupt, &QTimer::timeout, &run, [&run] {
        if (const int signal = interruptedBy.exchange(0)) {
            run.interrupt(signal);
        }
    });
    watchInterrupt.start(kRequestPace);
    QTimer::singleShot(0, &run, &CtlRun::start);
    app.exec();
    if (log) {
        log->close(); // its last lines written, or its failure said
    }
    if (!logFailure.isEmpty() && code == int(CtlExit::Done) && !options.logMayFail) {
        code = int(CtlExit::Failed);
    }
    return code;
}
