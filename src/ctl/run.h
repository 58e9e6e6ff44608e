#pragma once

#include "options.h"

#include "core/fileworker.h"
#include "core/namesdownload.h"
#include "core/receivebuffer.h"
#include "core/sessionlog.h"

#include <QObject>
#include <QTimer>

#include <deque>
#include <functional>

class SerialControl;
class TcpControl;

// One rtrctl command over its link, paced as the panel paces it: opens the link, does the
// command and ends with done(), which says how the program ends. Done means done: every command
// was written out to the link and the link stayed up a pace after the last.
class CtlRun : public QObject
{
    Q_OBJECT
public:
    CtlRun(const CtlOptions &options, SessionLog *log, QObject *parent = nullptr);
    void start();

    // SIGINT or SIGTERM: sends nothing more and ends, once what was handed to the link has left,
    // saying what was done. A watch, which runs until interrupted, ends as done.
    void interrupt(int signal);

Q_SIGNALS:
    void done(const CtlStop &stop);

private:
    void linkUp();
    void linkEnded(const QString &why);
    void tick();
    void arrived(const QByteArray &bytes);
    bool send(const QByteArray &bytes);
    void onBytesWritten(qint64 bytes);
    qint64 bytesToWrite() const;
    // Runs then once every byte handed to the link has left for the system; fails the command
    // when the link takes none of them within the time-out.
    void whenWritten(std::function<void()> then);
    void takesWritten();
    // Before a take or a command is said done: a TCP end the system has not told of yet ends
    // the run as the end it is.
    void checkLinkEnded();
    void finishNames();
    void namesWritten(qsizetype cameBack, bool waiting, const QString &error,
                      PathEntry left = PathEntry::Nothing);
    // What a take or takes run had done when it stopped: "2 of 3 takes were sent."
    QString takesDone() const;
    // "2 of 50 names: no file was written, ...", after "the download stopped after".
    QString namesDone() const;
    bool writeOut(QByteArrayView bytes);
    void finish(CtlExit code, const QString &text = QString());
    QString linkName() const;
    void logEvent(LogEvent event, const QString &detail = QString());
    void showProgress();

    struct Unwritten
    {
        QByteArray bytes;
        qint64 end; // where it ends in all that was handed to the link
    };

    CtlOptions m_options;
    SessionLog *m_log;
    TcpControl *m_tcp = nullptr;
    SerialControl *m_serial = nullptr;
    FileWorker *m_files = nullptr;
    QTimer m_pace;
    QTimer m_settle;     // a pace after the last take: the link must stay up that long
    QTimer m_writeBound; // the bound on bytes leaving for the system
    QTimer m_answerWait; // send: how long the answer is waited for
    NamesDownload m_names;
    ReceiveBuffer m_received;
    std::deque<Unwritten> m_unwritten;
    std::function<void()> m_afterWritten;
    qint64 m_handed = 0;
    qint64 m_written = 0;
    size_t m_nextRoute = 0;
    int m_takesWritten = 0;
    bool m_linkUp = false;
    bool m_finished = false;
    bool m_downloadEnded = false;
    bool m_namesDropped = false;
    bool m_progress = false;
    bool m_terminal = false; // standard output is a terminal: router bytes go out escaped
};
