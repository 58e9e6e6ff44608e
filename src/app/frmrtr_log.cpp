// The window's session log: what it writes for each event, when a log was asked for.
#include "app/frmrtr.h"

#include "links/serialcontrol.h"
#include "links/tcpcontrol.h"

// Null turns logging off. The log is not owned here: it must outlive its use.
void frmRTR::setSessionLog(SessionLog *log)
{
    if (m_log) {
        // The handler below reads m_log: a replaced log's failure would otherwise drop the new
        // one.
        disconnect(m_log, nullptr, this, nullptr);
    }
    m_log = log;
    if (!m_log) {
        return;
    }
    connect(m_log, &SessionLog::failed, this, [this](const QString &reason) {
        // Copied first, since the next line leaves m_log null; a logEvent() made during the report
        // then writes nothing.
        const QString path = m_log->path();
        setSessionLog(nullptr);
        reportUnasked(tr("The session log \"%1\" could not be written: %2. Nothing more is logged.")
                          .arg(path, reason));
    });
}

void frmRTR::onTcpEnded()
{
    if (m_tcp->state() == TcpState::Error) {
        logEvent(LogEvent::Error, m_tcp->lastError(), LogLink::Tcp);
    } else {
        logEvent(LogEvent::Closed, tr("by the router"), LogLink::Tcp);
    }
}

QString frmRTR::logLink(LogLink link) const
{
    // Chosen follows m_state.useTcp as it is at the call; Tcp names the TCP link even while serial
    // is in use.
    const bool tcp = link == LogLink::Chosen ? m_state.useTcp : link == LogLink::Tcp;
    return tcp ? m_tcp->linkName() : m_serial->linkName();
}

void frmRTR::logEvent(LogEvent event, const QString &detail, LogLink link)
{
    if (m_log) {
        m_log->writeEvent(logLink(link), event, detail);
    }
}

void frmRTR::logTraffic(LogLink link, LogDirection direction, QByteArrayView bytes)
{
    if (m_log) {
        m_log->traffic(logLink(link), direction, bytes);
    }
}
