/*
 * Turns the command line and the link variables of the environment into one CtlOptions, or into a
 * CtlStop whose text and exit code end the program. parseCtlArguments answers help and version
 * first, then reads the link, then the options that commands share, and last looks the command up
 * in kCommands and lets that entry's reader take the remaining words. The readers fill the same
 * CtlOptions and return a stop only on a refusal, so the first refusal ends the parsing. Nothing
 * is opened or sent here: a takes file is only named, and main reads it afterwards.
 */
#include "options.h"

#include "core/numbertext.h"
#include "core/sessionlog.h"
#include "core/version.h"
#include "links/portnames.h"
#include "links/tcpaddress.h"

#include <QCommandLineParser>

#include <algorithm>

namespace {

// Plain text, printed as it stands: the ranges, defaults and exit codes in it follow no constant,
// so a change to one of them in the code has to be made here too. It ends in a line feed, so
// finish adds none.
const QString kHelpText = QStringLiteral(
    "rtrctl: takes and name downloads from a script, as the router panel sends them.\n\n"
    "Commands:\n"
    "  take SOURCE DESTINATION [--levels 1,2,3]  route a source to a destination\n"
    "  takes FILE|-                   one take a line: SOURCE DESTINATION [LEVELS], 100 ms apart\n"
    "  names sources|destinations FIRST LAST [--out FILE] [--numbered]\n"
    "                                 download names, one request every 100 ms\n"
    "  send TEXT [--wait MS]          one raw command (\\r, \\n, \\t, \\\\, \\xNN) and its answer\n"
    "  watch                          what the router sends, as session log lines\n"
    "  --dry-run                      with take and takes: print the commands, send nothing\n\n"
    "Link (unless given, from RTR_HOST, RTR_PORT or RTR_SERIAL_PORT):\n"
    "  --host HOST --port N           TCP (127.0.0.1 and 23 unless given)\n"
    "  --serial-port N [--serial-settings 9600,N,8,1]\n"
    "  --serial-device PATH           a serial device by its name, in place of --serial-port\n"
    "  --timeout MS                   the bound on connecting and on writing out (20000)\n"
    "  --log FILE                     keep a session log, as the panel does; a log that fails\n"
    "                                 ends the command 1 unless --log-may-fail is given\n\n"
    "Exit codes: 0 done, 1 the link failed or a command was not sent, 2 bad usage, 3 fewer\n"
    "names came back than asked, 130 and 143 interrupted (SIGINT, SIGTERM).\n");

// Puts the short usage under the sentence. The text ends without a line feed because finish adds
// the missing one, and the BadUsage code sends it to standard error.
CtlStop badUsage(const QString &sentence)
{
    return {CtlExit::BadUsage, sentence + u'\n' + ctlUsage()};
}

// A link value and where it came from, for the sentence that refuses it.
struct Given
{
    // As typed, before any check, so that a refusal can quote it.
    QString value;
    QString from; // "--port", "RTR_PORT"
};

// The link as options and environment give it: options first; the environment fills only a link
// the options do not name.
std::variant<std::monostate, CtlStop> readLink(const QCommandLineParser &parser,
                                               const QProcessEnvironment &environment,
                                               CtlOptions &options)
{
    // An option given with an empty value still counts as given, and goes on to the checks below.
    const auto option = [&parser](const char *name) -> std::optional<Given> {
        const QString key = QLatin1String(name);
        if (!parser.isSet(key)) {
            return std::nullopt;
        }
        return Given{parser.value(key), QStringLiteral("--") + key};
    };
    // Unlike an option, a variable that is set but empty counts as not set, so a script can blank
    // one out.
    const auto variable = [&environment](const char *name) -> std::optional<Given> {
        const QString key = QLatin1String(name);
        if (!environment.contains(key) || environment.value(key).isEmpty()) {
            return std::nullopt;
        }
        return Given{environment.value(key), key};
    };
    std::optional<Given> host = option("host");
    std::optional<Given> port = option("port");
    std::optional<Given> serialPort = option("serial-port");
    std::optional<Given> device = option("serial-device");
    // One option is enough to choose the kind of link: --host alone makes it TCP, and together
    // with --serial-device it is refused.
    const bool tcpOptions = host || port;
    const bool serialOptions = serialPort || device;
    if (tcpOptions && serialOptions) {
        return badUsage(QStringLiteral("Give a TCP link (--host, --port) or a serial port "
                                       "(--serial-port, --serial-device), not both."));
    }
    // Host and port are filled separately: with --host given and RTR_PORT=2000 in the environment,
    // the link is that host at port 2000. With a serial option given, neither variable is looked
    // at.
    if (!serialOptions) {
        host = host ? host : variable("RTR_HOST");
        port = port ? port : variable("RTR_PORT");
    }
    if (!tcpOptions) {
        if (const std::optional<Given> serial = variable("RTR_SERIAL_PORT")) {
            if (host || port) {
                return badUsage(QStringLiteral(
                    "The environment names a TCP link (RTR_HOST, RTR_PORT) and a serial port "
                    "(RTR_SERIAL_PORT): leave one unset, or give the link as options."));
            }
            // A port number, or a device by its name.
            const bool number = !serial->value.isEmpty() &&
                                std::all_of(serial->value.cbegin(), serial->value.cend(),
                                            [](QChar c) { return c.isDigit(); });
            (number ? serialPort : device) = serial;
        }
    }
    // From here on option and variable are treated alike; only the name in the sentence differs. A
    // value that came from neither leaves what CtlOptions started with.
    if (host) {
        if (!isUsableHost(host->value)) {
            return badUsage(QStringLiteral("%1 takes the router's address or host name, not "
                                           "\"%2\".")
                                .arg(host->from, host->value));
        }
        options.host = host->value;
    }
    if (port) {
        // The range is checked on the int, before the narrowing to quint16, which would otherwise
        // wrap a number that is too large into another port.
        const std::optional<int> number = wholeNumber(port->value, kLowestTcpPort, kHighestTcpPort);
        if (!number) {
            return badUsage(
                wholeNumberRefused(port->from, kLowestTcpPort, kHighestTcpPort, port->value));
        }
        options.port = quint16(*number);
    }
    if (serialPort) {
        const std::optional<int> number = wholeNumber(serialPort->value, kFirstPort, kLastPort);
        if (!number) {
            return badUsage(
                wholeNumberRefused(serialPort->from, kFirstPort, kLastPort, serialPort->value));
        }
        options.serial = true;
        options.serialPort = *number;
    }
    if (device) {
        options.serial = true;
        options.serialDevice = device->value;
    }
    // The link itself is already in options; the caller looks only for a CtlStop.
    return std::monostate{};
}

// A command's words after its name, and the options that go with it.
struct CommandWords
{
    // The readers index this without looking at its size: parseCtlArguments has compared the count
    // with the table's before it calls them.
    QStringList rest;
    // Kept apart from an empty text: without the option the take gets kDefaultLevels, while an
    // empty value goes to parseLevels like any other.
    std::optional<QString> levels; // --levels
    // Empty when the option was not given.
    QString out;                   // --out
};

// Leaves one route in the same list that a takes file fills, so a dry run prints both in the same
// way.
std::optional<CtlStop> readTake(const CommandWords &words, CtlOptions &options)
{
    QString why;
    // Each step runs only if the one before it succeeded, so why keeps the reason of the first
    // word refused and no later step writes over it.
    const std::optional<int> source = parseRouterNumber(words.rest[0], &why);
    const std::optional<int> destination =
        source ? parseRouterNumber(words.rest[1], &why) : std::nullopt;
    const std::optional<LevelSet> chosen = !destination   ? std::nullopt
                                           : words.levels ? parseLevels(*words.levels, &why)
                                                          : kDefaultLevels;
    if (!chosen) {
        return badUsage(QStringLiteral("The take cannot be sent: %1.").arg(why));
    }
    // chosen is set only when both numbers are, so all three can be dereferenced here.
    options.routes.push_back({*source, *destination, *chosen});
    return std::nullopt;
}

// Keeps the name only, "-" included; main has readRoutes read and check the lines before a dry run
// or a link.
std::optional<CtlStop> readTakes(const CommandWords &words, CtlOptions &options)
{
    options.routesFile = words.rest[0];
    return std::nullopt;
}

// Takes the kind and an inclusive range; --numbered is stored by parseCtlArguments.
std::optional<CtlStop> readNames(const CommandWords &words, CtlOptions &options)
{
    const QStringList &rest = words.rest;
    if (rest[0] == QLatin1String("sources")) {
        options.kind = NamesDownload::Kind::Source;
    } else if (rest[0] == QLatin1String("destinations")) {
        options.kind = NamesDownload::Kind::Destination;
    } else {
        return badUsage(
            QStringLiteral("names takes sources or destinations, not \"%1\".").arg(rest[0]));
    }
    QString why;
    const std::optional<int> first = parseRouterNumber(rest[1], &why);
    const std::optional<int> last = first ? parseRouterNumber(rest[2], &why) : std::nullopt;
    if (!last) {
        return badUsage(QStringLiteral("The names cannot be asked for: %1.").arg(why));
    }
    // Equal numbers pass: "names sources 5 5" is a range of one, while "names sources 12 5" is
    // refused.
    if (*last < *first) {
        return badUsage(
            QStringLiteral("The last number (%1) is below the first (%2).").arg(rest[2], rest[1]));
    }
    options.first = *first;
    options.last = *last;
    options.outFile = words.out;
    return std::nullopt;
}

// Decodes the escapes, so that a backslash and an r typed in a script become the one byte of a
// carriage return. No line end is added here: a command that needs one must have it in its text.
std::optional<CtlStop> readSend(const CommandWords &words, CtlOptions &options)
{
    const std::optional<QByteArray> bytes = logTextBytes(words.rest[0].toUtf8());
    if (!bytes || bytes->isEmpty()) {
        return badUsage(QStringLiteral("The text \"%1\" cannot be sent: give printable "
                                       "characters and the escapes \\r, \\n, \\t, \\\\ and "
                                       "\\xNN.")
                            .arg(words.rest[0]));
    }
    options.text = *bytes;
    return std::nullopt;
}

// Has nothing to read, but gives the table a function to call, so the caller needs no special
// case.
std::optional<CtlStop> readWatch(const CommandWords &, CtlOptions &)
{
    return std::nullopt;
}

// One command: its word, the exact number of words after it, and the reader that checks them and
// fills the options.
struct CommandEntry
{
    const char *name;
    CtlCommand command;
    qsizetype arguments;
    std::optional<CtlStop> (*read)(const CommandWords &words, CtlOptions &options);
};

// A new command also needs its place in kHelpText and ctlUsage, and in the OnlyWith rules if an
// option belongs to it alone. The count given here must cover every index its reader uses.
constexpr CommandEntry kCommands[] = {
    {"take", CtlCommand::Take, 2, readTake},    {"takes", CtlCommand::Takes, 1, readTakes},
    {"names", CtlCommand::Names, 3, readNames}, {"send", CtlCommand::Send, 1, readSend},
    {"watch", CtlCommand::Watch, 0, readWatch},
};

} // namespace

QString ctlUsage()
{
    return QStringLiteral("Usage: rtrctl [--host HOST --port N | --serial-port N "
                          "[--serial-settings S]] [--log FILE] [--timeout MS] "
                          "take|takes|names|send|watch ... (rtrctl --help)");
}

// Expects the program's name as the first argument, as QCommandLineParser::parse does.
std::variant<CtlOptions, CtlStop> parseCtlArguments(const QStringList &arguments,
                                                    const QProcessEnvironment &environment)
{
    QCommandLineParser parser;
    // Makes "-host" mean "--host"; by default Qt would read it as the four short options h, o, s
    // and t.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringLiteral("help"));
    const QCommandLineOption version(QStringLiteral("version"));
    // The third argument, the value's name, is what makes an option take a value; those without it
    // are flags. The descriptions stay empty because kHelpText is printed in place of the parser's
    // own help.
    const QCommandLineOption host(QStringLiteral("host"), {}, QStringLiteral("HOST"));
    const QCommandLineOption port(QStringLiteral("port"), {}, QStringLiteral("N"));
    const QCommandLineOption serialPort(QStringLiteral("serial-port"), {}, QStringLiteral("N"));
    const QCommandLineOption device(QStringLiteral("serial-device"), {}, QStringLiteral("PATH"));
    const QCommandLineOption settings(QStringLiteral("serial-settings"), {}, QStringLiteral("S"));
    const QCommandLineOption log(QStringLiteral("log"), {}, QStringLiteral("FILE"));
    const QCommandLineOption timeout(QStringLiteral("timeout"), {}, QStringLiteral("MS"));
    const QCommandLineOption levels(QStringLiteral("levels"), {}, QStringLiteral("LEVELS"));
    const QCommandLineOption out(QStringLiteral("out"), {}, QStringLiteral("FILE"));
    const QCommandLineOption wait(QStringLiteral("wait"), {}, QStringLiteral("MS"));
    const QCommandLineOption dryRun(QStringLiteral("dry-run"));
    const QCommandLineOption numbered(QStringLiteral("numbered"));
    const QCommandLineOption logMayFail(QStringLiteral("log-may-fail"));
    parser.addOptions({help, version, host, port, serialPort, device, settings, log, timeout,
                       levels, out, wait, dryRun, numbered, logMayFail});
    // parse only reports an error, where process would print it and exit by itself, past finish
    // and its exit codes.
    if (!parser.parse(arguments)) {
        return badUsage(parser.errorText() + u'.');
    }
    // Comes before the checks below, so that --help needs neither a command nor a usable link.
    if (parser.isSet(help)) {
        return CtlStop{CtlExit::Done, kHelpText};
    }
    if (parser.isSet(version)) {
        return CtlStop{CtlExit::Done, QStringLiteral("rtrctl %1").arg(QLatin1String(kVersionText))};
    }
    // A repeated option is a slip in a script: neither value is taken on a guess.
    const QStringList names = parser.optionNames();
    // optionNames lists an option once for every time it was given: "--port 23 --port 24" puts
    // "port" in it twice. It lists names as typed, so an option with two spellings would slip
    // through this count.
    for (const QString &name : names) {
        if (names.count(name) > 1) {
            return badUsage(QStringLiteral("--%1 was given more than once.").arg(name));
        }
    }

    CtlOptions options;
    // link is declared in the condition so that it outlives stop, which points into it.
    if (auto link = readLink(parser, environment, options);
        const auto *stop = std::get_if<CtlStop>(&link)) {
        return *stop;
    }
    // Checked whatever the link is: malformed settings are refused for a TCP link too.
    if (parser.isSet(settings)) {
        QString why;
        const std::optional<SerialSettings> parsed =
            parseSerialSettings(parser.value(settings), &why);
        if (!parsed) {
            return badUsage(why); // the sentence names the settings
        }
        options.settings = *parsed;
    }
    // Empty without --log, which main takes as no log wanted.
    options.logFile = parser.value(log);
    options.logMayFail = parser.isSet(logMayFail);
    // Pointers, because the list holds const copies of its pairs: the milliseconds have to reach
    // options itself.
    for (const auto &[option, target] :
         {std::pair{&timeout, &options.timeout}, std::pair{&wait, &options.wait}}) {
        // Not given, the target keeps the value CtlOptions started with.
        if (parser.isSet(*option)) {
            constexpr int kLongestMs = 3600000;
            const QString given = parser.value(*option);
            // From 0 up to one hour, both ends allowed: 3600000 passes and 3600001 is refused.
            const std::optional<int> ms = wholeNumber(given, 0, kLongestMs);
            if (!ms) {
                return badUsage(wholeNumberRefused(QStringLiteral("--") + option->names().first(),
                                                   0, kLongestMs, given));
            }
            *target = std::chrono::milliseconds(*ms);
        }
    }
    options.dryRun = parser.isSet(dryRun);
    options.numbered = parser.isSet(numbered);

    const QStringList words = parser.positionalArguments();
    if (words.isEmpty()) {
        return badUsage(QStringLiteral("No command was given."));
    }
    const QString command = words.first();
    const QStringList rest = words.mid(1);
    // Options that go with some commands only (a second command or none).
    struct OnlyWith
    {
        const QCommandLineOption *option;
        // An unused place is nullptr, which the test below skips before it compares.
        const char *commands[2];
    };
    const OnlyWith only[] = {{&levels, {"take", nullptr}},
                             {&dryRun, {"take", "takes"}},
                             {&out, {"names", nullptr}},
                             {&numbered, {"names", nullptr}},
                             {&wait, {"send", nullptr}}};
    // Runs before the command is looked up, so a misspelled command with --levels gets this
    // sentence and not the one about an unknown command.
    for (const OnlyWith &rule : only) {
        const bool allowed = std::any_of(
            std::begin(rule.commands), std::end(rule.commands),
            [&command](const char *name) { return name && command == QLatin1String(name); });
        if (parser.isSet(*rule.option) && !allowed) {
            return badUsage(QStringLiteral("--levels goes with take, --dry-run with take and "
                                           "takes, --out and --numbered with names, --wait with "
                                           "send."));
        }
    }
    const auto found =
        std::find_if(std::begin(kCommands), std::end(kCommands), [&command](const CommandEntry &c) {
            return command == QLatin1String(c.name);
        });
    if (found == std::end(kCommands)) {
        return badUsage(QStringLiteral("\"%1\" is not a command.").arg(command));
    }
    // Must stay ahead of the reader's call: "take 5" ends here, before readTake would reach for a
    // second word.
    if (rest.size() != found->arguments) {
        return badUsage(
            QStringLiteral("\"%1\" was given the wrong number of arguments.").arg(command));
    }
    options.command = found->command;
    const CommandWords given{
        rest, parser.isSet(levels) ? std::optional(parser.value(levels)) : std::nullopt,
        parser.value(out)};
    // Runs last, with the link and shared options already stored; on a refusal the half-filled
    // options are dropped and only the stop goes back.
    if (std::optional<CtlStop> stop = found->read(given, options)) {
        return *stop;
    }
    return options;
}
