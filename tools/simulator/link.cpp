/*
 * Queues outgoing bytes and sends them in order, each item once it is due. Replies and the close
 * are stamped with the clock plus the delay, then pump sends what is due. If the front item is
 * still early, pump sets the single-shot timer to call it again.
 */
#include "link.h"

Outbox::Outbox(const FaultOptions &faults, Writer write, Closer close, QObject *parent)
    : QObject(parent), m_faults(faults), m_write(std::move(write)), m_close(std::move(close))
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &Outbox::pump);
    m_clock.start();
}

void Outbox::reply(const QByteArray &bytes)
{
    if (m_faults.silent || bytes.isEmpty()) {
        return;
    }
    m_items.push_back({m_clock.elapsed() + m_faults.delayMs, bytes});
    pump();
}

void Outbox::closeWhenSent()
{
    m_items.push_back({m_clock.elapsed() + m_faults.delayMs, {}, true});
    pump();
}

void Outbox::pump()
{
    while (!m_items.empty()) {
        Item &front = m_items.front();
        const qint64 now = m_clock.elapsed();
        if (front.due > now) {
            m_timer.start(static_cast<int>(front.due - now));
            return;
        }
        if (front.close) {
            m_items.clear();
            m_close();
            return;
        }
        if (m_faults.chunk <= 0) {
            m_write(front.bytes);
            m_items.pop_front();
            continue;
        }
        m_write(front.bytes.left(m_faults.chunk));
        front.bytes.remove(0, m_faults.chunk);
        if (front.bytes.isEmpty()) {
            m_items.pop_front();
        }
        // With a chunk of 4, ten bytes go out as 4, 4 and 2. The pause also holds back the next
        // queued item, even a close.
        if (!m_items.empty() && m_faults.chunkPauseMs > 0) {
            m_items.front().due = std::max(m_items.front().due, now + m_faults.chunkPauseMs);
        }
    }
}
