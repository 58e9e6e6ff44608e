// A simulated router for trying the panel and for its end-to-end tests. See --help.
#include "console.h"
#include "options.h"
#include "protocol.h"
#include "server.h"
#include "simulator.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace {

// Names files are a few dozen bytes a line; anything much larger is not a names file.
constexpr qint64 kMaxNamesFile = qint64(1) * 1024 * 1024;

// Both failures go to usageError, which does not return, so past the checks the script is there to
// use.
ReplayScript readReplay(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        usageError(QStringLiteral("The session log \"%1\" cannot be read: %2.")
                       .arg(path, file.errorString()));
    }
    QString why;
    std::optional<ReplayScript> script = ReplayScript::read(file, &why);
    if (!script) {
        usageError(QStringLiteral("The session log \"%1\" cannot be replayed: %2.").arg(path, why));
    }
    if (script->cutLastLine()) {
        say(QStringLiteral("replay: the last line of %1 is cut off (its disk filled up as it was "
                           "written): it is left out")
                .arg(path));
    }
    const qsizetype commands = script->commandCount();
    const qsizetype distinct = script->distinctCommandCount();
    // The distinct count is given only when some command was sent more than once: five commands of
    // which two are the same read "5 commands (4 distinct)".
    say(commands == 1 ? QStringLiteral("replay: 1 command from %1").arg(path)
        : distinct == commands
            ? QStringLiteral("replay: %1 commands from %2").arg(QString::number(commands), path)
            : QStringLiteral("replay: %1 commands (%2 distinct) from %3")
                  .arg(QString::number(commands), QString::number(distinct), path));
    return std::move(*script);
}

// The place of a line in the list decides which port it names, so an empty line in the middle is
// kept as an empty name and does not move the later ones up.
QStringList readNames(const QString &path)
{
    const QFileInfo info(path);
    // A pipe or a device has no size to hold against the limit below, and reading one to its end
    // might never finish.
    if (!info.isFile()) {
        usageError(QStringLiteral("The names file \"%1\" is not a regular file.").arg(path));
    }
    if (info.size() > kMaxNamesFile) {
        usageError(QStringLiteral("The names file \"%1\" is larger than %2 bytes.")
                       .arg(path, QString::number(kMaxNamesFile)));
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        runError(QStringLiteral("The names file \"%1\" cannot be read: %2.")
                     .arg(path, file.errorString()));
    }
    QStringList names;
    for (QByteArray line : file.readAll().split('\n')) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        names.append(QString::fromLatin1(line));
    }
    // Splitting "a\nb\n" gives "a", "b" and an empty piece after the last line end. Only that one
    // piece is dropped; an empty file becomes an empty list, which leaves the default names as
    // they are.
    if (!names.isEmpty() && names.last().isEmpty()) {
        names.removeLast();
    }
    return names;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("rtrsim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(RTR_VERSION));
    // This comes after the name and version are set, because --version prints them, and before any
    // link is opened, because a bad option ends the program here.
    const SimOptions options = parseSimOptions(QCoreApplication::arguments());

    Simulator sim(options.faults, options.quiet);
    sim.setStallTimeout(options.unreadTimeoutMs);
    // Names and replay are loaded before the links open, so the first command to arrive already
    // gets the answers asked for.
    if (!options.sourcesFile.isEmpty()) {
        sim.router.setSourceNames(readNames(options.sourcesFile));
    }
    if (!options.destinationsFile.isEmpty()) {
        sim.router.setDestinationNames(readNames(options.destinationsFile));
    }
    if (!options.replayFile.isEmpty()) {
        sim.setReplay(readReplay(options.replayFile));
    }
    if (options.tcp) {
        listenTcp(sim, options.address, options.port);
    }
    if (options.pty) {
        openPty(sim);
    } else if (!options.serialDevice.isEmpty()) {
        openSerial(sim, options.serialDevice, options.serialSettings);
    }
    if (options.noise) {
        sim.startNoise(options.noise->bytesPerSecond, options.noise->chunk, options.noise->pattern,
                       options.noise->seconds);
    }
    return app.exec();
}
