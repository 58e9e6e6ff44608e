#pragma once

#include "link.h"

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QStringList>

#include <optional>

// What the simulator's command line asks for.
struct SimOptions
{
    QHostAddress address;
    std::optional<quint16> port; // none: 23, or a free port
    bool tcp = true;
    bool pty = false;
    QString serialDevice; // empty: no serial device
    QString serialSettings;
    QString sourcesFile;
    QString destinationsFile;
    QString replayFile;
    FaultOptions faults;
    bool quiet = false;
    int unreadTimeoutMs = 0;
    struct Noise
    {
        int bytesPerSecond = 0;
        int chunk = 0;
        QByteArray pattern;
        double seconds = 0; // 0: without end
    };
    std::optional<Noise> noise;
};

// Reads the command line; --help and --version are answered, and a bad value ends the program
// with one sentence (console.h). Reads no file and opens no link.
SimOptions parseSimOptions(const QStringList &arguments);
