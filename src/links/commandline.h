#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

// What the panel's command line asks for. Unset values keep the window's defaults.
struct CommandLine
{
    QString filesFolder; // empty: the usual rule (filesFolderFor)
    std::optional<QString> host;
    std::optional<quint16> port;
    std::optional<int> serialPort;
    QString logFile;         // empty: no session log
    bool styleGiven = false; // -style: the toolkit's own option, in place of the panel's style
};

// How the panel ends: done (the window closed, or the help or the version printed), failed
// before its window opened, or a bad value on its command line (named in one sentence).
inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitBadValue = 2;

// The command line asked for help or the version, or was wrong: print text and end with code
// (kExitDone, or kExitBadValue, whose text is one sentence).
struct CommandLineExit
{
    int code;
    QString text;
};

// The program's arguments as the system hands them over, before the toolkit starts: on Windows
// the wide command line, so that a folder named in any script arrives whole (argv holds it in the
// local 8-bit code page); elsewhere argv, in the locale's encoding.
QStringList programArguments(int argc, char *argv[]);

// --help and --version, answered from the whole command line before the toolkit starts, so that
// they need no display; anything else is left for parseCommandLine.
std::optional<CommandLineExit> helpOrVersion(const QStringList &arguments);

// Whether the command line gives the toolkit's -style option.
bool asksForStyle(const QStringList &arguments);

// The panel's own options, read from what the toolkit left of the command line once it took its
// own (QCoreApplication::arguments()): every option the toolkit knows passes, with no list here.
// It changes nothing: a --files folder that does not exist yet is made by makeFilesFolder().
std::variant<CommandLine, CommandLineExit> parseCommandLine(const QStringList &arguments);

// Makes the --files folder once the whole command line has been read; the sentence that ends the
// program when it cannot be made, empty when it was.
QString makeFilesFolder(const CommandLine &line);

// The file the Windows installers put beside the programs, and the zip does not: a copy that has
// it was installed, wherever to (a per-user install, a folder given to the installer).
inline constexpr char kInstalledCopyMarker[] = "installed-copy.txt";

// Where the names and list files go. The program's own folder when the program runs from a
// folder of its own that it can write (a build tree, a portable copy); otherwise (it runs from
// one of installFolders or a folder inside one, its folder holds the installed-copy marker, or it
// cannot write its folder) a folder named after the application in documents, made on first use.
// A folder given with --files wins over both.
QString filesFolderFor(const CommandLine &line, const QString &programFolder,
                       const QStringList &installFolders, const QString &documents);

// Where an installed panel runs from: the configured and the package's bin folders; on Windows
// the Program Files folders, under which every installed program has its own.
QStringList installFolders();

// The rule in words, for --help and the README.
QString filesFolderRule();
