#pragma once

#include "core/namesdownload.h"
#include "core/routes.h"
#include "core/serialsettings.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <variant>

// How rtrctl ends; the manual lists them.
enum class CtlExit {
    Done = 0,
    LinkFailed = 1, // refused, timed out, no such port: one sentence names the link and why
    BadUsage = 2,   // one sentence and the usage line
    FewerNames = 3, // the router answered fewer names than were asked for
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
};

struct CtlStop
{
    CtlExit code;
    QString text; // printed to standard output for Done, else to standard error
};

// Reads rtrctl's arguments (the program's name first); parsing does nothing else.
std::variant<CtlOptions, CtlStop> parseCtlArguments(const QStringList &arguments);

// The usage line that follows a bad-usage sentence.
QString ctlUsage();
