#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// The session log: one line per event, fields split by tabs, in UTF-8:
//   2026-12-25 11:52:03.123 <TAB> link <TAB> event [<TAB> detail ...]
// link: "tcp HOST:PORT", "serial PORT DEVICE SETTINGS", or "-" before any link. Events:
//   sent / received, then the bytes as text (escaped) and as the Hex areas show them;
//   not logged, then "N bytes received, not logged" (the flood bound, at most once a second);
//   anything else (connecting, connected, closed, error, port opened, download started, ...),
//   then a sentence.

// Bytes as one line of text: printable ASCII as it is, a backslash doubled, CR, LF and tab as
// \r, \n, \t, every other byte as \xNN.
QByteArray escapedLogText(QByteArrayView bytes);
// The bytes back from escapedLogText(); nothing when the text is not such an escape.
std::optional<QByteArray> logTextBytes(QByteArrayView text);

enum class LogDirection { Sent, Received };

// Every event the log records; logEventName() is how each is written and read back.
enum class LogEvent {
    Sent,
    Received,
    NotLogged,
    LogOpened,
    Connecting,
    Connected,
    Closed,
    Error,
    PortOpened,
    PortClosed,
    PortFailed,
    DownloadStarted,
    DownloadEnded,
    FileWritten,
    FileWaiting,
    FileFailed,
    FileKept,
    NoFile,
    Message,
};
QByteArrayView logEventName(LogEvent event);
// The event a name read back from a log stands for; nothing when the log's writer knows no such.
std::optional<LogEvent> logEventNamed(QByteArrayView name);

// A traffic line of the log: "time <TAB> link <TAB> sent|received <TAB> text <TAB> hex" and its
// line feed.
QByteArray trafficLogLine(QByteArrayView time, const QString &link, LogDirection direction,
                          QByteArrayView bytes);

// One line read back from a log.
struct LogRecord
{
    QByteArray link;
    // Nothing for an event this log's writer does not know (a newer panel's).
    std::optional<LogEvent> event;
    // For sent and received: the bytes; for other events: the detail as written.
    QByteArray bytes;
};
// A line of the log, or nothing when it is not one (a received line whose text is broken, a line
// without a time, a link and an event).
std::optional<LogRecord> parseLogLine(QByteArrayView line);

// The local date and time to the millisecond, as each line starts.
QByteArray lineTime(qint64 msecsSinceEpoch);

// An event's line, with its line feed: its detail stays one line, and a control character in it
// (from a folder's name, a reason) is escaped, so that a log shown in a terminal cannot drive it.
QByteArray eventLine(const QByteArray &time, const QString &link, LogEvent event,
                     const QString &detail);
