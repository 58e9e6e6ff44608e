/*
 * Turns the panel's command line into checked settings, or into a text and exit code to stop with,
 * and settles which folder its files go to. The line can be read twice with the same PanelOptions:
 * helpOrVersion() looks for two options and ignores errors, while parseCommandLine() checks
 * everything and stops at the first bad value. filesFolderFor() then picks between the folder
 * given, the program's own and one under the documents folder, using the list from
 * installFolders(). Parsing only tests whether a given folder could be made; makeFilesFolder()
 * makes it.
 */
#include "links/commandline.h"

#include "core/filewriter.h"
#include "core/numbertext.h"
#include "core/version.h"
#include "links/portnames.h"
#include "links/tcpaddress.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#if defined(Q_OS_WIN)
#include <windows.h>
// shellapi.h needs windows.h first.
#include <shellapi.h>
#endif

namespace {

// Not translated, so the folder stays the same when the language changes.
const QString kFilesFolderName = QStringLiteral("Router Panel");

// The context the sentences are translated in.
struct Text
{
    Q_DECLARE_TR_FUNCTIONS(CommandLine)
};

// Whether files can be made in folder, or in the folder that making it would start from: nothing
// is made here.
bool canMakeFilesIn(const QString &folder)
{
    // Climbs to the nearest path that exists: for /home/u/a/b with only /home/u present, /home/u
    // is tested. A root is its own parent, so the climb stops with false at a drive that is not
    // there. A plain file on the way fails isDir().
    QFileInfo at(folder);
    while (!at.exists()) {
        const QString parent = at.absolutePath();
        if (parent == at.absoluteFilePath()) {
            return false;
        }
        at = QFileInfo(parent);
    }
    return at.isDir() && canCreateFilesIn(at.absoluteFilePath());
}

QString filesFolderRefused(const QString &given)
{
    return Text::tr("--files takes a folder the panel can create and write, and \"%1\" is not "
                    "one.")
        .arg(given);
}

// The panel's options, named once for both readings of the command line.
struct PanelOptions
{
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            Text::tr("Shows this help.")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               Text::tr("Shows the version.")};
    QCommandLineOption host{
        QStringLiteral("host"),
        Text::tr("Puts <host> in \"IP Address\" (default %1).").arg(QLatin1String(kDefaultHost)),
        QStringLiteral("host")};
    QCommandLineOption port{
        QStringLiteral("port"),
        Text::tr("Puts <n> in \"TCP Port\" (default %1).").arg(QLatin1String(kDefaultTcpPort)),
        QStringLiteral("n")};
    QCommandLineOption serial{QStringLiteral("serial-port"),
                              Text::tr("Picks serial port <n>, %1 to %2 (default 1).")
                                  .arg(QString::number(kFirstPort), QString::number(kLastPort)),
                              QStringLiteral("n")};
    QCommandLineOption files{QStringLiteral("files"),
                             Text::tr("Writes the names and list files in <folder>."),
                             QStringLiteral("folder")};
    QCommandLineOption log{QStringLiteral("log"),
                           Text::tr("Appends a line for each event of the session to <file> (see "
                                    "rtrpanel(1)); off unless asked for."),
                           QStringLiteral("file")};

    void addTo(QCommandLineParser &parser) const
    {
        parser.setApplicationDescription(
            Text::tr("A control panel for a video routing switcher.\n\n%1").arg(filesFolderRule()));
        parser.addOptions({help, version, host, port, serial, files, log});
        // The toolkit's options are single-dash words (-platform, -style=fusion).
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    }
};

// The answer to --help or --version, once a parser has read the command line.
std::optional<CommandLineExit> helpOrVersionAsked(const QCommandLineParser &parser,
                                                  const PanelOptions &options)
{
    // Help is looked at first, so it wins when both options are given.
    if (parser.isSet(options.help)) {
        // Read before the application exists, the parser does not know the program's name.
        const QString text = parser.helpText();
        // Replaces the first line of the help, which would carry the program's name, and keeps the
        // rest from its line feed on.
        return CommandLineExit{0, QStringLiteral("Usage: rtrpanel [options]") +
                                      text.mid(text.indexOf(u'\n'))};
    }
    if (parser.isSet(options.version)) {
        return CommandLineExit{0, QStringLiteral("rtrpanel %1\n").arg(QLatin1String(kVersionText))};
    }
    return std::nullopt;
}

} // namespace

// On Windows argv is in the local code page and can lose characters, so the wide command line of
// the process is read instead. argv is used there only if the system cannot split that line.
QStringList programArguments(int argc, char *argv[])
{
    QStringList arguments;
#if defined(Q_OS_WIN)
    int count = 0;
    if (wchar_t **wide = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
        for (int i = 0; i < count; ++i) {
            arguments.append(QString::fromWCharArray(wide[i]));
        }
        ::LocalFree(wide);
        return arguments;
    }
#endif
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    return arguments;
}

// An empty result means that neither option was given and the start goes on. Errors are not
// reported here; parseCommandLine() does that.
std::optional<CommandLineExit> helpOrVersion(const QStringList &arguments)
{
    QCommandLineParser parser;
    const PanelOptions options;
    options.addTo(parser);
    // The toolkit's options are still there and unknown here: only these two are read.
    parser.parse(arguments);
    return helpOrVersionAsked(parser, options);
}

bool asksForStyle(const QStringList &arguments)
{
    // The first argument is the program's name and is skipped.
    for (const QString &argument : arguments.mid(1)) {
        for (const QLatin1String form : {QLatin1String("-style"), QLatin1String("--style")}) {
            // Matches the bare word or the word with a value: -style and --style=fusion count,
            // -stylesheet does not.
            if (argument == form || argument.startsWith(form + u'=')) {
                return true;
            }
        }
    }
    return false;
}

// Fields of options that were not given keep their defaults, so the caller can tell them from
// given ones where the default is empty. Each value is checked before it is stored.
std::variant<CommandLine, CommandLineExit> parseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    const PanelOptions options;
    options.addTo(parser);
    const QCommandLineOption &host = options.host;
    const QCommandLineOption &port = options.port;
    const QCommandLineOption &serial = options.serial;
    const QCommandLineOption &files = options.files;

    auto bad = [](const QString &sentence) { return CommandLineExit{kExitBadValue, sentence}; };
    if (!parser.parse(arguments)) {
        const QString why = parser.errorText();
        // Gives the parser's message the full stop that the sentences written here have.
        return bad(why.endsWith(u'.') ? why : why + u'.');
    }
    // Comes after the parse check, so an unknown option beside --help is reported as an error
    // here.
    if (std::optional<CommandLineExit> exit = helpOrVersionAsked(parser, options)) {
        return *exit;
    }
    if (!parser.positionalArguments().isEmpty()) {
        return bad(
            Text::tr("Unexpected argument \"%1\".").arg(parser.positionalArguments().first()));
    }

    CommandLine line;
    if (parser.isSet(host)) {
        const QString value = parser.value(host);
        if (!isUsableHost(value)) {
            return bad(
                Text::tr("--host takes the router's address or host name, not \"%1\".").arg(value));
        }
        line.host = value;
    }
    if (parser.isSet(port)) {
        const std::optional<int> value =
            wholeNumber(parser.value(port), kLowestTcpPort, kHighestTcpPort);
        if (!value) {
            return bad(wholeNumberRefused(QStringLiteral("--port"), kLowestTcpPort, kHighestTcpPort,
                                          parser.value(port)));
        }
        // The cast keeps the value only as long as kHighestTcpPort is at most 65535.
        line.port = static_cast<quint16>(*value);
    }
    if (parser.isSet(serial)) {
        line.serialPort = wholeNumber(parser.value(serial), kFirstPort, kLastPort);
        if (!line.serialPort) {
            return bad(wholeNumberRefused(QStringLiteral("--serial-port"), kFirstPort, kLastPort,
                                          parser.value(serial)));
        }
    }
    if (parser.isSet(files)) {
        // Made absolute now, so a later change of the current directory does not move it. In
        // /home/u, "out/../names" becomes /home/u/names.
        const QString folder = QDir::cleanPath(QDir(parser.value(files)).absolutePath());
        // An empty value has to be refused by itself, because QDir reads it as the current
        // directory.
        if (parser.value(files).isEmpty() || !canMakeFilesIn(folder)) {
            return bad(filesFolderRefused(parser.value(files)));
        }
        line.filesFolder = folder;
    }
    if (parser.isSet(options.log)) {
        // Only an empty value is refused. Whether the file can be opened is not tested here, and
        // the path is kept as given.
        if (parser.value(options.log).isEmpty()) {
            return bad(Text::tr("--log takes the path of a file."));
        }
        line.logFile = parser.value(options.log);
    }
    return line;
}

// The first rule that applies decides: the folder from --files, then the documents folder for a
// copy under an install folder, with the install marker or in a folder it cannot write, and last
// the program's own folder. Nothing is made here.
QString filesFolderFor(const CommandLine &line, const QString &programFolder,
                       const QStringList &installFolders, const QString &documents)
{
    if (!line.filesFolder.isEmpty()) {
        return line.filesFolder;
    }
    // Canonical paths see through symbolic links, so a linked program is still found under its
    // real install folder.
    const QString canonical = QFileInfo(programFolder).canonicalFilePath();
    for (const QString &installed : installFolders) {
        const QString folder = QFileInfo(installed).canonicalFilePath();
        // A path that does not exist has an empty canonical form. It must be skipped, since an
        // empty folder plus "/" would match each absolute Unix path. The added "/" also keeps
        // /usr/bin from matching /usr/binary.
        if (!canonical.isEmpty() && !folder.isEmpty() &&
            (canonical == folder || canonical.startsWith(folder + u'/'))) {
            return QDir(documents).filePath(kFilesFolderName);
        }
    }
    // A per-user install (%LOCALAPPDATA%\Programs) kept the operator's names in the program
    // folder, which an uninstall or upgrade removes.
    if (QFileInfo::exists(QDir(programFolder).filePath(QLatin1String(kInstalledCopyMarker))) ||
        !canCreateFilesIn(programFolder)) {
        return QDir(documents).filePath(kFilesFolderName);
    }
    return programFolder;
}

QStringList installFolders()
{
    QStringList folders;
#if defined(Q_OS_WIN)
    // A 32-bit program on 64-bit Windows sees the x86 folder in ProgramFiles, so ProgramW6432 is
    // needed for the other one. Two variables may name the same folder, which does no harm in a
    // search for a match.
    for (const char *variable : {"ProgramFiles", "ProgramW6432", "ProgramFiles(x86)"}) {
        if (const QString folder = qEnvironmentVariable(variable); !folder.isEmpty()) {
            folders.append(QDir::fromNativeSeparators(folder));
        }
    }
#else
    for (const char *bin : kInstallBinFolders) {
        folders.append(QString::fromLocal8Bit(bin));
    }
#endif
    return folders;
}

// Tells the user the rules that filesFolderFor() applies, and is part of the --help text. A change
// to one needs a change to the other.
QString filesFolderRule()
{
    return Text::tr(
               "Source.txt, Destination.txt, RT-IN1.LST and RT-OUT1.LST are written in the\n"
               "program's folder when it runs from a folder of its own that it can write. When\n"
               "it runs from where it was installed, or cannot write its folder, they go to the\n"
               "folder \"%1\" in the documents folder, made when first needed. --files\n"
               "names the folder outright. The Download and Make RTR Files buttons show the\n"
               "path of the file they write.")
        .arg(kFilesFolderName);
}

// An empty result means success, also when --files was not given. mkpath() succeeds on a folder
// that already exists, so writing is tested again here: parsing may have tested only a parent, and
// things can change in between.
QString makeFilesFolder(const CommandLine &line)
{
    if (line.filesFolder.isEmpty() ||
        (QDir().mkpath(line.filesFolder) && canCreateFilesIn(line.filesFolder))) {
        return {};
    }
    return filesFolderRefused(QDir::toNativeSeparators(line.filesFolder));
}
