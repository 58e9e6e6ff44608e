/*
 * Turns the command-line arguments into a SimOptions value, or ends the program through
 * usageError. The options are declared first, then registered and parsed together, and only then
 * are their values read and checked. Numbers go through integerOption, which holds them to a range
 * the simulator can work with. Device, settings and file names are passed on as text, since
 * nothing is opened here.
 */
#include "options.h"

#include "console.h"
#include "simulator.h"

#include "core/serialsettings.h"

#include <QCommandLineParser>

namespace {

// A whole number from lowest to highest, or the end of the program with the option's name.
int integerOption(const QCommandLineParser &parser, const QCommandLineOption &option, int lowest,
                  int highest)
{
    bool ok = false;
    // toInt gives 0 on failure, and 0 is a legal value for some options, such as --port, so ok is
    // tested before the range. Text too large for an int, such as 99999999999, fails the same way.
    const int value = parser.value(option).toInt(&ok);
    if (!ok || value < lowest || value > highest) {
        usageError(QStringLiteral("--%1 takes a whole number from %2 to %3, not \"%4\".")
                       .arg(option.names().constFirst())
                       .arg(lowest)
                       .arg(highest)
                       .arg(parser.value(option)));
    }
    return value;
}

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
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption address{QStringLiteral("address"),
                                     QStringLiteral("Listen on <address> (default 127.0.0.1)."),
                                     QStringLiteral("address"), QStringLiteral("127.0.0.1")};
    // No default value here: whether --port was given decides between insisting on that port and
    // trying 23 first, so the two cases must stay apart.
    const QCommandLineOption port{QStringLiteral("port"),
                                  QStringLiteral("Listen on <port>; 0 takes a free one."),
                                  QStringLiteral("port")};
    const QCommandLineOption noTcp{QStringLiteral("no-tcp"),
                                   QStringLiteral("Do not listen on TCP.")};
    const QCommandLineOption pty{
        QStringLiteral("pty"), QStringLiteral("Create a pseudo-terminal pair as the serial line.")};
    const QCommandLineOption serial{QStringLiteral("serial"),
                                    QStringLiteral("Open the serial <device>."),
                                    QStringLiteral("device")};
    // The help text and the default are both built from a default SerialSettings, so they cannot
    // drift apart from each other or from the type.
    const QCommandLineOption serialSettings{
        QStringLiteral("serial-settings"),
        QStringLiteral("Line settings for --serial (default %1).")
            .arg(serialSettingsText(SerialSettings{})),
        QStringLiteral("settings"), serialSettingsText(SerialSettings{})};
    const QCommandLineOption sources{QStringLiteral("sources"),
                                     QStringLiteral("Source names from <file>, one a line."),
                                     QStringLiteral("file")};
    const QCommandLineOption destinations{
        QStringLiteral("destinations"),
        QStringLiteral("Destination names from <file>, one a line."), QStringLiteral("file")};
    const QCommandLineOption chunk{QStringLiteral("chunk"),
                                   QStringLiteral("Fault: answer in pieces of <n> bytes."),
                                   QStringLiteral("n")};
    const QCommandLineOption chunkPause{QStringLiteral("chunk-pause"),
                                        QStringLiteral("Fault: <ms> between pieces (default 20)."),
                                        QStringLiteral("ms"), QStringLiteral("20")};
    const QCommandLineOption delay{
        QStringLiteral("delay"), QStringLiteral("Fault: answer <ms> late."), QStringLiteral("ms")};
    const QCommandLineOption closeAfter{
        QStringLiteral("close-after"),
        QStringLiteral("Fault: close a connection after <n> commands."), QStringLiteral("n")};
    const QCommandLineOption silent{QStringLiteral("silent"),
                                    QStringLiteral("Fault: answer nothing.")};
    const QCommandLineOption noiseRate{
        QStringLiteral("noise-rate"),
        QStringLiteral("Fault: send unasked traffic at <bytes> per second to every link, from the "
                       "first connection on."),
        QStringLiteral("bytes")};
    const QCommandLineOption noiseChunk{
        QStringLiteral("noise-chunk"),
        QStringLiteral("Unasked traffic in pieces of <n> bytes (default 4096)."),
        QStringLiteral("n"), QStringLiteral("4096")};
    const QCommandLineOption noiseData{
        QStringLiteral("noise-data"),
        QStringLiteral("Unasked bytes, repeated, as hex (default \"NOISE\" CR LF); any byte, NUL, "
                       "FF and markup included."),
        QStringLiteral("hex"), QStringLiteral("4E4F4953450D0A")};
    const QCommandLineOption noiseSeconds{
        QStringLiteral("noise-seconds"),
        QStringLiteral("Stop unasked traffic after <s> seconds (default: never)."),
        QStringLiteral("s")};
    const QCommandLineOption quiet{QStringLiteral("quiet"),
                                   QStringLiteral("Do not print each command received.")};
    const QCommandLineOption replay{
        QStringLiteral("replay"),
        QStringLiteral(
            "Answer each command with what the panel's session log <file> recorded after "
            "it, in turn; a command the log does not hold gets the usual answer."),
        QStringLiteral("file")};
    const QCommandLineOption unreadTimeout{
        QStringLiteral("unread-timeout"),
        QStringLiteral("Drop a client whose replies pile up unread when it takes none of them for "
                       "<ms> (default %1).")
            .arg(kStallMs),
        QStringLiteral("ms"), QString::number(kStallMs)};
    parser.addOptions({address,        port,         noTcp,        pty,       serial,
                       serialSettings, sources,      destinations, chunk,     chunkPause,
                       delay,          closeAfter,   silent,       noiseRate, noiseChunk,
                       noiseData,      noiseSeconds, quiet,        replay,    unreadTimeout});
    // parse() is used rather than process(), which would print Qt's own error and exit. This way
    // an unknown option is reported through usageError like other mistakes, and --help and
    // --version are handled by hand below.
    if (!parser.parse(arguments)) {
        usageError(parser.errorText());
    }
    // showHelp and showVersion both exit the program, so they win over the value checks that
    // follow: --help --port abc prints the help.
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
    SimOptions options;
    // QHostAddress reads literal addresses and looks up no names, so a host name leaves it null
    // and is refused here.
    options.address = QHostAddress(parser.value(address));
    if (options.address.isNull()) {
        usageError(QStringLiteral("--address takes an IP address, not \"%1\".")
                       .arg(parser.value(address)));
    }
    if (parser.isSet(pty) && parser.isSet(serial)) {
        usageError(QStringLiteral("--pty and --serial cannot be used together."));
    }
    // Left empty unless given, and listenTcp then tries 23 before a free port. The limit of 65535
    // is the largest quint16, so the cast loses nothing.
    if (parser.isSet(port)) {
        options.port = static_cast<quint16>(integerOption(parser, port, 0, 65535));
    }
    options.tcp = !parser.isSet(noTcp);
    options.pty = parser.isSet(pty);
    options.serialDevice = parser.value(serial);
    // Kept as text: openSerial parses it and reports a bad one, so a mistake in it shows up only
    // when a serial device is opened.
    options.serialSettings = parser.value(serialSettings);
    options.sourcesFile = parser.value(sources);
    options.destinationsFile = parser.value(destinations);
    options.replayFile = parser.value(replay);
    // Read only when given: it has no default text, and integerOption would refuse the empty
    // value. The same holds for --delay and --close-after.
    if (parser.isSet(chunk)) {
        options.faults.chunk = integerOption(parser, chunk, 1, 1 << 20);
    }
    options.faults.chunkPauseMs = integerOption(parser, chunkPause, 0, 60000);
    if (parser.isSet(delay)) {
        options.faults.delayMs = integerOption(parser, delay, 0, 600000);
    }
    if (parser.isSet(closeAfter)) {
        // The lower limit is 1 because Simulator takes 0 as no closing at all. 1 << 30 is
        // 1073741824, which still fits an int.
        options.faults.closeAfter = integerOption(parser, closeAfter, 1, 1 << 30);
    }
    options.faults.silent = parser.isSet(silent);
    options.quiet = parser.isSet(quiet);
    options.unreadTimeoutMs = integerOption(parser, unreadTimeout, 1, 3'600'000);
    // The other noise options count only together with --noise-rate; without it they are neither
    // read nor checked, and options.noise stays empty.
    if (parser.isSet(noiseRate)) {
        SimOptions::Noise noise;
        // fromHex skips characters that are not hex digits, so text without one gives no bytes. An
        // empty pattern must not get through: startNoise appends it until the block reaches the
        // chunk size, and would never finish.
        noise.pattern = QByteArray::fromHex(parser.value(noiseData).toLatin1());
        if (noise.pattern.isEmpty()) {
            usageError(QStringLiteral("--noise-data takes bytes as hex, such as 3C623E00FF."));
        }
        noise.bytesPerSecond = integerOption(parser, noiseRate, 1, 1 << 30);
        // At least 1, because startNoise counts forward by the block's size and an empty block
        // would loop forever. At 1000 bytes per second and chunks of 4096, the first block is due
        // after 4.096 seconds, the next at 8.192.
        noise.chunk = integerOption(parser, noiseChunk, 1, 1 << 24);
        if (parser.isSet(noiseSeconds)) {
            // The range starts at 1 because 0 stands for noise without end, which is what leaving
            // the option out gives.
            noise.seconds = integerOption(parser, noiseSeconds, 1, 1 << 20);
        }
        options.noise = noise;
    }
    return options;
}
