#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QThread>

#include <memory>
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

// A traffic line of the log after its time and tab, without its line feed:
// "link <TAB> sent|received <TAB> text <TAB> hex".
QByteArray trafficLogFields(const QString &link, LogDirection direction, QByteArrayView bytes);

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

class SessionLogWriter;

// Appends the session's events to a file, each written by a thread of its own as it happens (a
// crash keeps everything before it; a slow disk never holds the window). At most kFileBound
// bytes a file, then FILE.1 to FILE.4 take the older lines; at most kSecondBound bytes of traffic
// lines a second, the rest counted once a second. After a write fails, nothing more is written:
// failed() says why, once.
class SessionLog : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kFileBound = qint64(10) * 1024 * 1024;
    static constexpr qint64 kSecondBound = qint64(1) * 1024 * 1024;
    static constexpr int kOlderFiles = 4;

    // Opens or creates path for appending; nothing, with the system's reason in why, when it
    // cannot.
    static std::unique_ptr<SessionLog> open(const QString &path, QString *why);
    ~SessionLog() override;

    QString path() const { return m_path; }
    // Tests make the files small.
    void setFileBound(qint64 bytes);

    void traffic(const QString &link, LogDirection direction, QByteArrayView bytes);
    void event(const QString &link, LogEvent event, const QString &detail = QString());

Q_SIGNALS:
    void failed(const QString &reason);

private:
    SessionLog(const QString &path, SessionLogWriter *writer);
    void write(const QByteArray &line);
    void sayNotLogged();
    QByteArray timeText();

    QString m_path;
    QThread m_thread;
    SessionLogWriter *m_writer;
    QElapsedTimer m_second;
    qint64 m_loggedThisSecond = 0;
    qint64 m_notLoggedSent = 0;
    qint64 m_notLoggedReceived = 0;
    QString m_notLoggedLink;
    bool m_failed = false;
    qint64 m_timeSecond = -1;
    QByteArray m_timePrefix;
};
