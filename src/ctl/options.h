#pragma once

#include "core/namesdownload.h"
#include "core/routes.h"
#include "core/serialsettings.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>
#include <variant>

// How rtrctl ends; the manual lists them.
enum class CtlExit {
    Done = 0,
    // The link was refused, timed out or ended before the work was done, a command was not
    // written out, the output could not be written: one sentence says what and what was done.
    Failed = 1,
    BadUsage = 2,      // one sentence and the usage line
    FewerNames = 3,    // fewer names came back than were asked for, or some were lost to a flood
    Interrupted = 130, // SIGINT (Ctrl+C), as shells count it: 128 and the signal
    Terminated = 143,  // SIGTERM
};

enum class CtlCommand { Take, Takes, Names, Send, Watch };

// What the command line asks rtrctl to do.
struct CtlOptions
{
    bool serial = false;
    QString host = QStringLiteral("127.0.0.1");
    quint16 port = 23;
    int serialPort = 1;
    QString serialDevice; // a device by its name instead of a port number's

    SerialSettings settings;
    QString logFile;
    bool logMayFail = false; // a failed log is said, and the command's end is its own
    std::chrono::milliseconds timeout{20000};

    CtlCommand command = CtlCommand::Take;
    std::vector<Route> routes; // take; takes once its file is read
    QString routesFile;        // takes: a path, or "-" for standard input
    NamesDownload::Kind kind = NamesDownload::Kind::Source;
    int first = 1;
    int last = 1;
    QString outFile; // names: empty for standard output
    QByteArray text; // send
    std::chrono::milliseconds wait{1000};
    bool dryRun = false;   // take, takes: print the commands, open no link
    bool numbered = false; // names: "0007<TAB>name"
};

struct CtlStop
{
    CtlExit code;
    QString text; // printed to standard output for Done, else to standard error
};

// Reads rtrctl's arguments (the program's name first) and, for the link the options leave unset,
// RTR_HOST, RTR_PORT and RTR_SERIAL_PORT from the environment; parsing does nothing else.
std::variant<CtlOptions, CtlStop>
parseCtlArguments(const QStringList &arguments,
                  const QProcessEnvironment &environment = QProcessEnvironment());

// The usage line that follows a bad-usage sentence.
QString ctlUsage();
