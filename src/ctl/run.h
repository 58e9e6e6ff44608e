#pragma once

#include "options.h"

#include "core/namesdownload.h"
#include "core/receivebuffer.h"
#include "core/sessionlog.h"

#include <QObject>
#include <QTimer>

class FileWorker;
class SerialControl;
class TcpControl;

// One rtrctl command over its link, paced as the panel paces it: opens the link, does the
// command and ends with done(), which says how the program ends.
class CtlRun : public QObject
{
    Q_OBJECT
public:
    CtlRun(const CtlOptions &options, SessionLog *log, QObject *parent = nullptr);
    void start();

    // Asks a watch (or any command) to end as soon as it can: an interrupt.
    void interrupt();

Q_SIGNALS:
    void done(const CtlStop &stop);

private:
    void linkUp();
    void tick();
    void arrived(const QByteArray &bytes);
    bool send(const QByteArray &bytes);
    void finishNames();
    void namesWritten(qsizetype cameBack, bool waiting, const QString &error);
    void finish(CtlExit code, const QString &text = QString());
    QString linkName() const;
    void logEvent(LogEvent event, const QString &detail = QString());
    void showProgress();

    CtlOptions m_options;
    SessionLog *m_log;
    TcpControl *m_tcp = nullptr;
    SerialControl *m_serial = nullptr;
    FileWorker *m_files = nullptr;
    QTimer m_pace;
    QTimer m_connectBound;
    NamesDownload m_names;
    ReceiveBuffer m_received;
    QByteArray m_answer; // send: what came back
    size_t m_nextRoute = 0;
    bool m_finished = false;
    bool m_downloadEnded = false;
    bool m_progress = false;
};
