/*
 * Turns the command line into a SimOptions, or ends the program with one sentence when something
 * in it cannot be used. The options are declared in one table, which gives the parser their names,
 * help and defaults. Two further tables hold the range of each whole number and a function that
 * stores it, so that one loop can check and store them all. The numbers for unasked traffic have
 * their own table because they go into a separate structure, made only when a rate is given. Help
 * and version are answered before any value is looked at.
 */
#include "options.h"

#include "console.h"
#include "simulator.h"

#include "core/serialsettings.h"

#include <QCommandLineParser>

namespace {

// A whole number from lowest to highest, or the end of the program with the option's name.
int integerOption(const QCommandLineParser &parser, const char *name, int lowest, int highest)
{
    // An empty text, as from "--delay=", is no number to toInt and is refused along with letters
    // and numbers too large for an int.
    const QString given = parser.value(QLatin1String(name));
    bool ok = false;
    const int value = given.toInt(&ok);
    if (!ok || value < lowest || value > highest) {
        usageError(QStringLiteral("--%1 takes a whole number from %2 to %3, not \"%4\".")
                       .arg(QLatin1String(name))
                       .arg(lowest)
                       .arg(highest)
                       .arg(given));
    }
    return value;
}

// An option of the command line: a switch when it takes no value.
struct OptionEntry
{
    const char *name;
    // Null marks a switch; otherwise it is the word that stands for the value in the help.
    const char *valueName;
    QString help;
    // Left empty, the option has no default, and its value reads as an empty string until it is
    // given.
    QString defaultValue = {};
};

// The options that take a whole number, in the order they are checked, and where each goes.
struct NumberOption
{
    // It must also be the name of an entry in parseSimOptions, since the parser knows only the
    // options added there.
    const char *name;
    int lowest;
    int highest;
    // A plain function pointer is enough because the lambdas below capture nothing, and it lets
    // the tables be constexpr.
    void (*set)(SimOptions &options, int value);
};

// Both ends of a range are allowed. The upper limit of port is what makes its cast to quint16
// lossless. Where 0 means "off" in SimOptions, as for chunk and close-after, the range starts at
// 1: leaving the option out is the way to get 0.
constexpr NumberOption kNumbers[] = {
    {"port", 0, 65535, [](SimOptions &o, int v) { o.port = quint16(v); }},
    {"chunk", 1, 1 << 20, [](SimOptions &o, int v) { o.faults.chunk = v; }},
    {"chunk-pause", 0, 60000, [](SimOptions &o, int v) { o.faults.chunkPauseMs = v; }},
    {"delay", 0, 600000, [](SimOptions &o, int v) { o.faults.delayMs = v; }},
    {"close-after", 1, 1 << 30, [](SimOptions &o, int v) { o.faults.closeAfter = v; }},
    {"unread-timeout", 1, 3'600'000, [](SimOptions &o, int v) { o.unreadTimeoutMs = v; }},
};

// The same for the unasked traffic, read only with --noise-rate.
struct NoiseNumberOption
{
    const char *name;
    int lowest;
    int highest;
    void (*set)(SimOptions::Noise &noise, int value);
};

// An option added here is ignored without --noise-rate, whatever its value, because the loop over
// this table runs only when that one is set.
constexpr NoiseNumberOption kNoiseNumbers[] = {
    {"noise-rate", 1, 1 << 30, [](SimOptions::Noise &n, int v) { n.bytesPerSecond = v; }},
    {"noise-chunk", 1, 1 << 24, [](SimOptions::Noise &n, int v) { n.chunk = v; }},
    {"noise-seconds", 1, 1 << 20, [](SimOptions::Noise &n, int v) { n.seconds = v; }},
};

} // namespace

SimOptions parseSimOptions(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A simulated router for the control panel.\n\n"
        "It answers, each reply ended by CR LF:\n"
        "  .RS<n> CR                   the name of source n (1 to 1024)\n"
        "  .RD<n> CR                   the name of destination n\n"
        "  .S<levels><dest>,<src> CR   records the crosspoint on the levels (letters VABCDEFG for\n"
        "                              levels 1 to 8) and answers \"OK <dest>,<src> <levels>\"\n"
        "  anything else               \"ERROR <reason>\"\n"
        "Commands may arrive in pieces or several at once. It prints every command it receives,\n"
        "as text and hex, and every crosspoint change. Default names come in blocks of 32:\n"
        "sources \"Camera 1\"..\"Camera 32\", \"VTR 1\".., \"Server\", \"Graphics\", \"Line\", "
        "then\n"
        "\"Camera 33\"..; destinations \"Monitor\", \"Record\", \"Transmission\", "
        "\"Multiviewer\".\n\n"
        "TCP: on 127.0.0.1, port 23 when it may bind it, else a free port (or --port), and it\n"
        "says which. Serial: --pty makes a pseudo-terminal and prints the device to open in the\n"
        "panel; --serial opens a real device."));
    // These two are added ahead of the table, so they head the list, and are kept to be asked
    // about after the parse.
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    // In the order --help lists them.
    const OptionEntry entries[] = {
        {"address", "address", QStringLiteral("Listen on <address> (default 127.0.0.1)."),
         QStringLiteral("127.0.0.1")},
        {"port", "port", QStringLiteral("Listen on <port>; 0 takes a free one.")},
        {"no-tcp", nullptr, QStringLiteral("Do not listen on TCP.")},
        {"pty", nullptr, QStringLiteral("Create a pseudo-terminal pair as the serial line.")},
        {"serial", "device", QStringLiteral("Open the serial <device>.")},
        {"serial-settings", "settings",
         QStringLiteral("Line settings for --serial (default %1).")
             .arg(serialSettingsText(SerialSettings{})),
         serialSettingsText(SerialSettings{})},
        {"sources", "file", QStringLiteral("Source names from <file>, one a line.")},
        {"destinations", "file", QStringLiteral("Destination names from <file>, one a line.")},
        {"chunk", "n", QStringLiteral("Fault: answer in pieces of <n> bytes.")},
        {"chunk-pause", "ms", QStringLiteral("Fault: <ms> between pieces (default 20)."),
         QStringLiteral("20")},
        {"delay", "ms", QStringLiteral("Fault: answer <ms> late.")},
        {"close-after", "n", QStringLiteral("Fault: close a connection after <n> commands.")},
        {"silent", nullptr, QStringLiteral("Fault: answer nothing.")},
        {"noise-rate", "bytes",
         QStringLiteral("Fault: send unasked traffic at <bytes> per second to every link, from "
                        "the first connection on.")},
        {"noise-chunk", "n",
         QStringLiteral("Unasked traffic in pieces of <n> bytes (default 4096)."),
         QStringLiteral("4096")},
        {"noise-data", "hex",
         QStringLiteral("Unasked bytes, repeated, as hex (default \"NOISE\" CR LF); any byte, "
                        "NUL, FF and markup included."),
         QStringLiteral("4E4F4953450D0A")},
        {"noise-seconds", "s",
         QStringLiteral("Stop unasked traffic after <s> seconds (default: never).")},
        {"quiet", nullptr, QStringLiteral("Do not print each command received.")},
        {"replay", "file",
         QStringLiteral("Answer each command with what the panel's session log <file> recorded "
                        "after it, in turn; a command the log does not hold gets the usual "
                        "answer.")},
        {"unread-timeout", "ms",
         QStringLiteral("Drop a client whose replies pile up unread when it takes none of them "
                        "for <ms> (default %1).")
             .arg(kStallMs),
         QString::number(kStallMs)},
    };
    // Only an entry with a value name is given a default; a default on a switch would be dropped
    // here without a word.
    for (const OptionEntry &entry : entries) {
        parser.addOption(
            entry.valueName ? QCommandLineOption(QLatin1String(entry.name), entry.help,
                                                 QLatin1String(entry.valueName), entry.defaultValue)
                            : QCommandLineOption(QLatin1String(entry.name), entry.help));
    }
    // parse() reports a mistake by its result, where process() would print it and exit by itself.
    // That keeps the wording and status with usageError, but leaves help and version to be handled
    // by hand below.
    if (!parser.parse(arguments)) {
        usageError(parser.errorText());
    }
    // showHelp and showVersion end the program. Standing before the checks of values, they work
    // beside a bad one: "--help --port x" prints the help.
    if (parser.isSet(help)) {
        parser.showHelp(0);
    }
    if (parser.isSet(version)) {
        parser.showVersion();
    }
    if (!parser.positionalArguments().isEmpty()) {
        usageError(QStringLiteral("Unexpected argument \"%1\".")
                       .arg(parser.positionalArguments().constFirst()));
    }
    const auto isSet = [&parser](const char *name) { return parser.isSet(QLatin1String(name)); };
    const auto value = [&parser](const char *name) { return parser.value(QLatin1String(name)); };
    SimOptions options;
    // QHostAddress reads numeric addresses only and is null for anything else, so a host name such
    // as "localhost" is refused. When the option is absent the default from the table is read.
    options.address = QHostAddress(value("address"));
    if (options.address.isNull()) {
        usageError(
            QStringLiteral("--address takes an IP address, not \"%1\".").arg(value("address")));
    }
    // Refused here because main opens at most one serial line, and would pass over the device
    // without a word if both were set.
    if (isSet("pty") && isSet("serial")) {
        usageError(QStringLiteral("--pty and --serial cannot be used together."));
    }
    options.tcp = !isSet("no-tcp");
    options.pty = isSet("pty");
    // The texts are taken as they are: an option not given leaves an empty string, which main
    // takes as "not asked for". The line settings are not checked here.
    options.serialDevice = value("serial");
    options.serialSettings = value("serial-settings");
    options.sourcesFile = value("sources");
    options.destinationsFile = value("destinations");
    options.replayFile = value("replay");
    options.faults.silent = isSet("silent");
    options.quiet = isSet("quiet");
    // An option with a default always has a value; one without only when it is given.
    for (const NumberOption &number : kNumbers) {
        // The first test catches an option given with an empty value, which must be refused and
        // not skipped. The second lets defaults through: with no options, chunk-pause is still set
        // to 20, while port has neither and stays without a value, which is not the same as port
        // 0.
        if (isSet(number.name) || !value(number.name).isEmpty()) {
            number.set(options, integerOption(parser, number.name, number.lowest, number.highest));
        }
    }
    if (isSet("noise-rate")) {
        SimOptions::Noise noise;
        // fromHex passes over characters that are not hex digits, so "3C 62" gives two bytes. The
        // result is empty only when the text holds no digit at all, and a pattern with nothing in
        // it could not be repeated.
        noise.pattern = QByteArray::fromHex(value("noise-data").toLatin1());
        if (noise.pattern.isEmpty()) {
            usageError(QStringLiteral("--noise-data takes bytes as hex, such as 3C623E00FF."));
        }
        for (const NoiseNumberOption &number : kNoiseNumbers) {
            // With only a rate given, the chunk comes from its default of 4096 and seconds stays
            // 0, which means without end.
            if (isSet(number.name) || !value(number.name).isEmpty()) {
                number.set(noise,
                           integerOption(parser, number.name, number.lowest, number.highest));
            }
        }
        // Setting the optional is what makes main start the traffic.
        options.noise = noise;
    }
    return options;
}
