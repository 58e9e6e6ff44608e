#pragma once

#include "core/logline.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

class QThread;
class QTimer;
class SessionLogHandOver;
class SessionLogWriter;

// Appends the session's events to a file, written by a thread of its own (a slow disk never holds
// the window); lines are handed to it together, kHandOver after the first of them at the latest
// (a crash keeps what was handed over). At most kFileBound bytes a file, then FILE.1 to FILE.4 take
// the older lines (a file another program holds is moved later, and grows meanwhile). Received
// traffic is logged up to kSecondBound bytes a calendar second, the rest counted once a second;
// what the panel sent, link and file events and messages are always logged. At most kQueueBound
// bytes wait for a stalled disk (received traffic gives way at half of it): what does not fit is
// counted, and one line says how much went unlogged once the disk has caught up. A log whose file
// went is made again at its path. After a write fails, nothing more is written (the log never ends
// in half a line): failed() says why, once.
class SessionLog : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kFileBound = qint64(10) * 1024 * 1024;
    static constexpr qint64 kSecondBound = qint64(1) * 1024 * 1024;
    static constexpr qint64 kQueueBound = qint64(8) * 1024 * 1024;
    static constexpr int kOlderFiles = 4;
    static constexpr std::chrono::milliseconds kRotationRetry{5000};
    static constexpr std::chrono::milliseconds kHandOver{100};
    // A line that comes this close to the hand-over takes the batch along.
    static constexpr std::chrono::milliseconds kHandOverEarly{20};

    // Opens or creates path for appending; nothing, with the system's reason in why, when it
    // cannot (or when path is not a plain file: a named pipe would hold the window).
    static std::unique_ptr<SessionLog> open(const QString &path, QString *why);
    // The same for the log a program's command line names: nothing, with the sentence that ends
    // the program ("The session log ... cannot be opened: ..."), when it cannot be opened.
    static std::unique_ptr<SessionLog> openNamed(const QString &path, QString *sentence);
    // Its first line for a program: "PROGRAM VERSION; command line: ..." and what more it says.
    void writeOpened(const QString &program, const QStringList &arguments,
                     const QString &more = QString());
    ~SessionLog() override;

    QString path() const { return m_path; }
    // Tests make the files small.
    void setFileBound(qint64 bytes);

    void traffic(const QString &link, LogDirection direction, QByteArrayView bytes);
    void writeEvent(const QString &link, LogEvent event, const QString &detail = QString());
    // Bytes not yet written: still to be handed to the writer, or handed and not yet taken.
    qint64 unwritten() const;
    // Writes every line held and waits until the writer is done with them, so that a program at
    // its end knows its log is whole: failed() has come by its return if a write failed. Nothing
    // is logged after it.
    void close();

Q_SIGNALS:
    void failed(const QString &reason);

private:
    // What gives way first when the disk falls behind.
    enum class Weight { Received, Kept };

    SessionLog(const QString &path, std::unique_ptr<SessionLogWriter> writer,
               std::shared_ptr<std::atomic<qint64>> queued);
    // The writer's thread: writes what is handed over, in its order, until the end is.
    void writeHandedOver();
    void write(const QByteArray &line, Weight weight);
    void flush();
    void sayNotLogged();
    // Adds the line that counts what the full queue turned away, if it turned anything away.
    void sayDropped();
    QByteArray timeText();

    QString m_path;
    std::unique_ptr<SessionLogWriter> m_writer;
    std::unique_ptr<SessionLogHandOver> m_toWriter;
    std::unique_ptr<QThread> m_thread;
    // Bytes handed to the writer and not yet written; the writer counts them down.
    std::shared_ptr<std::atomic<qint64>> m_queued;
    QByteArray m_batch;
    QTimer *m_handOver;
    QElapsedTimer m_batchAge;
    qint64 m_boundSecond = -1;
    qint64 m_loggedThisSecond = 0;
    qint64 m_notLoggedReceived = 0;
    QString m_notLoggedLink;
    qint64 m_droppedLines = 0;
    qint64 m_droppedBytes = 0;
    QByteArray m_droppedSince;
    bool m_failed = false;
    bool m_closed = false;
    qint64 m_timeSecond = -1;
    QByteArray m_timePrefix;
};
