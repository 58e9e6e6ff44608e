/*
 * Turns the command line into either a filled CtlOptions or a CtlStop that holds an exit code and
 * the text to print. Options are read first, those of the link among them, and then the first
 * positional word picks the command and decides how many words may follow. The first problem found
 * ends the parse with one sentence and the usage line. Fields that the command line leaves out
 * keep the defaults of CtlOptions.
 */
#include "options.h"

#include "core/sessionlog.h"
#include "core/version.h"
#include "links/tcpaddress.h"

#include <QCommandLineParser>

namespace {

const QString kHelpText = QStringLiteral(
    "rtrctl: takes and name downloads from a script, as the router panel sends them.\n\n"
    "Commands:\n"
    "  take SOURCE DESTINATION [--levels 1,2,3]  route a source to a destination\n"
    "  takes FILE|-                   one take a line: DESTINATION SOURCE [LEVELS], 100 ms apart\n"
    "  names sources|destinations FIRST LAST [--out FILE]\n"
    "                                 download names, one request every 100 ms\n"
    "  send TEXT [--wait MS]          one raw command (\\r, \\n, \\t, \\\\, \\xNN) and its answer\n"
    "  watch                          what the router sends, as session log lines\n\n"
    "Link:\n"
    "  --host HOST --port N           TCP (127.0.0.1 and 23 unless given)\n"
    "  --serial-port N [--serial-settings 9600,N,8,1]\n"
    "  --serial-device PATH           a serial device by its name, in place of --serial-port\n"
    "  --timeout MS                   the bound on connecting (20000)\n"
    "  --log FILE                     keep a session log, as the panel does\n\n"
    "Exit codes: 0 done, 1 the link failed, 2 bad usage, 3 fewer names came back than asked.\n");

// Puts the usage on a line of its own after the sentence; the caller supplies the sentence's
// closing stop.
CtlStop badUsage(const QString &sentence)
{
    return {CtlExit::BadUsage, sentence + u'\n' + ctlUsage()};
}

// Both bounds are included. toInt refuses text with trailing letters, so 80x gives nothing rather
// than 80.
std::optional<int> wholeNumber(const QString &text, int lowest, int highest)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < lowest || value > highest) {
        return std::nullopt;
    }
    return value;
}

} // namespace

QString ctlUsage()
{
    return QStringLiteral("Usage: rtrctl [--host HOST --port N | --serial-port N "
                          "[--serial-settings S]] [--log FILE] [--timeout MS] "
                          "take|takes|names|send|watch ... (rtrctl --help)");
}

std::variant<CtlOptions, CtlStop> parseCtlArguments(const QStringList &arguments)
{
    QCommandLineParser parser;
    // A single dash introduces a whole word: -port is read as --port and not as the letters p, o,
    // r and t. A lone dash stays a positional word, which lets takes name standard input.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringLiteral("help"));
    const QCommandLineOption version(QStringLiteral("version"));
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
    parser.addOptions(
        {help, version, host, port, serialPort, device, settings, log, timeout, levels, out, wait});
    // parse only reports an error, while QCommandLineParser::process would print and exit by
    // itself, bypassing finish and its exit codes.
    if (!parser.parse(arguments)) {
        return badUsage(parser.errorText() + u'.');
    }
    // Help and version win over the checks that follow, so they work with no command and beside
    // values that would be refused.
    if (parser.isSet(help)) {
        return CtlStop{CtlExit::Done, kHelpText};
    }
    if (parser.isSet(version)) {
        return CtlStop{CtlExit::Done, QStringLiteral("rtrctl %1").arg(QLatin1String(kVersionText))};
    }

    CtlOptions options;
    if ((parser.isSet(serialPort) || parser.isSet(device)) &&
        (parser.isSet(host) || parser.isSet(port))) {
        return badUsage(QStringLiteral("Give a TCP link (--host, --port) or a serial port "
                                       "(--serial-port), not both."));
    }
    if (parser.isSet(host)) {
        options.host = parser.value(host);
        if (!isUsableHost(options.host)) {
            return badUsage(QStringLiteral("The host \"%1\" cannot be used.").arg(options.host));
        }
    }
    if (parser.isSet(port)) {
        const std::optional<int> number = wholeNumber(parser.value(port), 1, 65535);
        if (!number) {
            return badUsage(QStringLiteral("The TCP port \"%1\" is not a number from 1 to 65535.")
                                .arg(parser.value(port)));
        }
        // The range check above makes this narrowing lossless.
        options.port = quint16(*number);
    }
    if (parser.isSet(serialPort)) {
        const std::optional<int> number = wholeNumber(parser.value(serialPort), 1, 72);
        if (!number) {
            return badUsage(QStringLiteral("The serial port \"%1\" is not a number from 1 to 72.")
                                .arg(parser.value(serialPort)));
        }
        options.serial = true;
        options.serialPort = *number;
    }
    if (parser.isSet(device)) {
        options.serial = true;
        options.serialDevice = parser.value(device);
    }
    if (parser.isSet(settings)) {
        QString why;
        const std::optional<SerialSettings> parsed =
            parseSerialSettings(parser.value(settings), &why);
        if (!parsed) {
            return badUsage(QStringLiteral("The serial settings \"%1\" cannot be used: %2.")
                                .arg(parser.value(settings), why));
        }
        options.settings = *parsed;
    }
    options.logFile = parser.value(log);
    // Both options share one check. The list holds pointers because its elements are copies, and
    // the result has to land in options itself.
    for (const auto &[option, target] :
         {std::pair{&timeout, &options.timeout}, std::pair{&wait, &options.wait}}) {
        if (parser.isSet(*option)) {
            const std::optional<int> ms = wholeNumber(parser.value(*option), 0, 3600000);
            if (!ms) {
                return badUsage(QStringLiteral("--%1 takes milliseconds from 0 to 3600000.")
                                    .arg(option->names().first()));
            }
            *target = std::chrono::milliseconds(*ms);
        }
    }

    const QStringList words = parser.positionalArguments();
    if (words.isEmpty()) {
        return badUsage(QStringLiteral("No command was given."));
    }
    const QString command = words.first();
    const QStringList rest = words.mid(1);
    auto wrongCount = [&command] {
        return badUsage(
            QStringLiteral("\"%1\" was given the wrong number of arguments.").arg(command));
    };
    // True when the option was given with a command other than the one it belongs to.
    auto onlyWith = [&](const QCommandLineOption &option, const QString &allowed) {
        return parser.isSet(option) && command != allowed;
    };
    // Comes before the command word is recognised, so an unknown command with --wait gets this
    // sentence and not the one about the command.
    if (onlyWith(levels, QStringLiteral("take")) || onlyWith(out, QStringLiteral("names")) ||
        onlyWith(wait, QStringLiteral("send"))) {
        return badUsage(QStringLiteral("--levels goes with take, --out with names, --wait with "
                                       "send."));
    }
    QString why;
    if (command == QLatin1String("take")) {
        if (rest.size() != 2) {
            return wrongCount();
        }
        // Each step runs only if the one before it succeeded, so why still holds the first failure
        // when the sentence is built: a bad source is the one reported even if the destination and
        // levels are bad too.
        const std::optional<int> source = parseRouterNumber(rest[0], &why);
        const std::optional<int> destination =
            source ? parseRouterNumber(rest[1], &why) : std::nullopt;
        const std::optional<LevelSet> chosen = !destination ? std::nullopt
                                               : parser.isSet(levels)
                                                   ? parseLevels(parser.value(levels), &why)
                                                   : kDefaultLevels;
        if (!chosen) {
            return badUsage(QStringLiteral("The take cannot be sent: %1.").arg(why));
        }
        options.command = CtlCommand::Take;
        // A Route starts with the destination, while the command line starts with the source: take
        // 5 12 is stored as 12, 5 and the levels.
        options.routes.push_back({*destination, *source, *chosen});
    } else if (command == QLatin1String("takes")) {
        if (rest.size() != 1) {
            return wrongCount();
        }
        options.command = CtlCommand::Takes;
        // Only the name is kept; routes stays empty until main has read the file.
        options.routesFile = rest[0];
    } else if (command == QLatin1String("names")) {
        if (rest.size() != 3) {
            return wrongCount();
        }
        if (rest[0] == QLatin1String("sources")) {
            options.kind = NamesDownload::Kind::Source;
        } else if (rest[0] == QLatin1String("destinations")) {
            options.kind = NamesDownload::Kind::Destination;
        } else {
            return badUsage(
                QStringLiteral("names takes sources or destinations, not \"%1\".").arg(rest[0]));
        }
        const std::optional<int> first = parseRouterNumber(rest[1], &why);
        const std::optional<int> last = first ? parseRouterNumber(rest[2], &why) : std::nullopt;
        if (!last) {
            return badUsage(QStringLiteral("The names cannot be asked for: %1.").arg(why));
        }
        // Equal numbers pass and ask for one name. Refusing a reversed range also keeps the total
        // that CtlRun::showProgress divides by at 1 or more.
        if (*last < *first) {
            return badUsage(QStringLiteral("The last number (%1) is below the first (%2).")
                                .arg(rest[2], rest[1]));
        }
        options.command = CtlCommand::Names;
        options.first = *first;
        options.last = *last;
        options.outFile = parser.value(out);
    } else if (command == QLatin1String("send")) {
        if (rest.size() != 1) {
            return wrongCount();
        }
        // Escapes become bytes here, so \r typed as two characters is sent as one carriage return.
        // Text that cannot be converted and text that comes out empty are refused with the same
        // sentence.
        const std::optional<QByteArray> bytes = logTextBytes(rest[0].toUtf8());
        if (!bytes || bytes->isEmpty()) {
            return badUsage(QStringLiteral("The text \"%1\" cannot be sent: give printable "
                                           "characters and the escapes \\r, \\n, \\t, \\\\ and "
                                           "\\xNN.")
                                .arg(rest[0]));
        }
        options.command = CtlCommand::Send;
        options.text = *bytes;
    } else if (command == QLatin1String("watch")) {
        if (!rest.isEmpty()) {
            return wrongCount();
        }
        options.command = CtlCommand::Watch;
    } else {
        return badUsage(QStringLiteral("\"%1\" is not a command.").arg(command));
    }
    return options;
}
