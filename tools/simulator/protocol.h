#pragma once

#include "core/routersize.h"

#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

// The simulated router: names, the crosspoints of eight levels, and the replies to commands.
//
// Commands end with a carriage return (one cut for its length has none). Replies end with CR LF:
//   .RS<n>                       -> the name of source n
//   .RD<n>                       -> the name of destination n
//   .S<levels><dest>,<src>       -> "OK <dest>,<src> <levels>" once the crosspoint is recorded
//   a command cut for its length -> "ERROR command too long"
//   anything else                -> "ERROR <reason>"
// Levels are the letters V A B C D E F G for levels 1 to 8.
class SimRouter
{
public:
    static constexpr int kPorts = kNumberCount;
    static constexpr int kLevels = kLevelCount;

    SimRouter();
    // Replaces the first names with these, one a port; an empty list leaves the names as they are.
    void setSourceNames(const QStringList &names);
    void setDestinationNames(const QStringList &names);
    QByteArray sourceName(int n) const { return m_sources.at(n - 1); }
    QByteArray destinationName(int n) const { return m_destinations.at(n - 1); }
    // The source routed to a destination on a level (0 = none yet).
    int routedSource(int level, int destination) const;

    // Answers one command (with its carriage return). crosspoint is told every change.
    using CrosspointReport = std::function<void(char level, int destination, int source)>;
    QByteArray answer(const QByteArray &command, const CrosspointReport &crosspoint);

private:
    QList<QByteArray> m_sources;
    QList<QByteArray> m_destinations;
    std::array<std::array<int, kPorts + 1>, kLevels> m_routes{};
};

// Cuts a byte stream into carriage-return-ended commands; a partial command waits for its end.
// Line feeds and NULs between commands (a terminal sends CR LF) are skipped. A command longer
// than kMaxCommand is handed on once, cut to that length and without its carriage return (the
// router answers it with an error); the rest of it, up to its carriage return, is dropped.
class CommandReader
{
public:
    static constexpr qsizetype kMaxCommand = 1024;
    QList<QByteArray> feed(QByteArrayView bytes);

private:
    QByteArray m_pending;
    bool m_discarding = false;
};

// A command as the console shows it: printable text with escapes, then its hex codes; at most the
// first kShownBytes bytes, then how long it was.
inline constexpr qsizetype kShownBytes = 64;
QString describeBytes(const QByteArray &bytes);

// A session log played back from the router's side: each command the panel sent, with the bytes
// that came back after it, up to the next command. A command the log holds several times gets its
// answers in turn.
class ReplayScript
{
public:
    // The largest log it reads: a log file of the panel holds at most 10 MiB.
    static constexpr qint64 kLargestLog = qint64(64) * 1024 * 1024;

    // From a log, read a line at a time; nothing, with one sentence in why, when a line is not a
    // log line or the log is larger than kLargestLog. A last line without its line end (the
    // disk filled up as it was written) is left out: cutLastLine() says so.
    static std::optional<ReplayScript> read(QIODevice &log, QString *why);
    bool cutLastLine() const { return m_cutLastLine; }
    // The next recorded answer to a command (with its carriage return), or nothing when the log
    // holds no more answers to it.
    std::optional<QByteArray> answer(const QByteArray &command);
    // The commands the log holds, each time it was sent, and how many of them differ.
    qsizetype commandCount() const;
    qsizetype distinctCommandCount() const { return m_answers.size(); }

private:
    QHash<QByteArray, QList<QByteArray>> m_answers;
    QHash<QByteArray, qsizetype> m_given;
    bool m_cutLastLine = false;
};
