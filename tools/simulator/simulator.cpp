#include "simulator.h"

#include "console.h"

#include <algorithm>

namespace {

constexpr int kNoiseTickMs = 5;
constexpr qint64 kTurnBytes = 4096;
// A client sending more commands than this in a second has the rest counted, not printed.
constexpr int kPrintedPerSecond = 20;
constexpr int kHousekeepingMs = 1000;

} // namespace

Simulator::Simulator(const FaultOptions &faults, bool quiet) : m_faults(faults), m_quiet(quiet)
{
    connect(&m_turn, &QTimer::timeout, this, &Simulator::serveTurn);
    connect(&m_housekeeping, &QTimer::timeout, this, &Simulator::housekeeping);
}

std::shared_ptr<Session> Simulator::open(const QString &name, Outbox::Writer write,
                                         Outbox::Closer close, std::function<qint64()> unsent)
{
    auto session = std::make_shared<Session>();
    session->name = name;
    if (unsent) {
        session->unsent = std::move(unsent);
    }
    session->outbox = new Outbox(m_faults, std::move(write), std::move(close), this);
    m_sessions.append(session);
    if (!m_housekeeping.isActive()) {
        m_housekeeping.start(kHousekeepingMs);
    }
    say(QStringLiteral("%1: connected").arg(name));
    if (m_noise) {
        m_noise->start(kNoiseTickMs); // unasked traffic begins with the first link
        m_noise = nullptr;
    }
    return session;
}

void Simulator::onClosed(const std::shared_ptr<Session> &session)
{
    say(QStringLiteral("%1: closed").arg(session->name));
    session->closing = true;
    session->outbox->deleteLater();
    m_sessions.removeAll(session);
    m_ready.removeAll(session);
    if (m_sessions.isEmpty()) {
        m_housekeeping.stop();
    }
}

void Simulator::onReceived(Session &session, const QByteArray &bytes)
{
    for (const QByteArray &command : session.reader.feed(bytes)) {
        if (session.closing) {
            return; // dropped while answering an earlier command
        }
        if (!m_quiet && session.printed < kPrintedPerSecond) {
            say(QStringLiteral("%1 <- %2").arg(session.name, describeBytes(command)));
            ++session.printed;
        } else if (!m_quiet) {
            ++session.unprinted;
        }
        session.outbox->reply(answer(command));
        if (m_faults.closeAfter > 0 && ++session.commands >= m_faults.closeAfter) {
            say(QStringLiteral("%1: closing after %2 commands")
                    .arg(session.name)
                    .arg(session.commands));
            session.closing = true;
            session.outbox->closeWhenSent();
            return;
        }
    }
}

QByteArray Simulator::answer(const QByteArray &command)
{
    if (m_replay) {
        if (std::optional<QByteArray> recorded = m_replay->answer(command)) {
            say(QStringLiteral("replay: answered %1 from the log").arg(describeBytes(command)));
            return *recorded;
        }
        say(QStringLiteral("replay: %1 has no answer left in the log: the usual answer")
                .arg(describeBytes(command)));
    }
    return router.answer(command, [](char level, int dest, int source) {
        say(QStringLiteral("crosspoint %1: destination %2 <- source %3")
                .arg(QString(QChar::fromLatin1(level)), QString::number(dest),
                     QString::number(source)));
    });
}

// The link has input for a turn of its own (or its backlog went down).
void Simulator::onInputWaiting(const std::shared_ptr<Session> &session)
{
    if (!session->queued && !session->closing) {
        session->queued = true;
        m_ready.append(session);
    }
    if (!m_turn.isActive()) {
        m_turn.start(0);
    }
}

// Some of its replies went: below the bound, its input is read again; above it, the client
// reads, if slowly, and is not dropped for it.
void Simulator::onRepliesTaken(const std::shared_ptr<Session> &session)
{
    if (session->unsent() <= kReadBacklog) {
        session->stalled.invalidate();
        if (session->waiting() > 0) {
            onInputWaiting(session);
        }
    } else if (session->stalled.isValid()) {
        session->stalled.restart();
    }
}

void Simulator::startNoise(double bytesPerSecond, int chunk, const QByteArray &pattern,
                           double seconds)
{
    QByteArray block;
    while (block.size() < chunk) {
        block += pattern;
    }
    block.truncate(chunk);
    auto *timer = new QTimer(this);
    timer->setTimerType(Qt::PreciseTimer);
    auto clock = std::make_shared<QElapsedTimer>();
    auto sent = std::make_shared<qint64>(0);
    connect(timer, &QTimer::timeout, this, [=, this] {
        if (!clock->isValid()) {
            clock->start();
        }
        const double elapsed = static_cast<double>(clock->nsecsElapsed()) / 1e9;
        if (seconds > 0 && elapsed >= seconds) {
            timer->stop();
            sayNoiseDone(*sent);
            return;
        }
        // Keep to the rate over the whole run, whatever the timer's jitter.
        while (static_cast<double>(*sent + block.size()) <= bytesPerSecond * elapsed) {
            // A copy: a client dropped for its backlog leaves the list.
            const QList<std::shared_ptr<Session>> sessions = m_sessions;
            for (const auto &session : sessions) {
                if (!session->closing && session->unsent() <= kNoiseBacklog) {
                    session->outbox->unasked(block);
                    session->noiseQueued += block.size();
                }
            }
            *sent += block.size();
        }
    });
    if (m_sessions.isEmpty()) {
        m_noise = timer;
    } else {
        timer->start(kNoiseTickMs);
    }
}

// What each link got of the noise: a link that fell behind had blocks skipped, and a test that
// waits for every byte must wait for those it was given.
void Simulator::sayNoiseDone(qint64 sent)
{
    const bool allGotAll = std::all_of(m_sessions.begin(), m_sessions.end(),
                                       [sent](const auto &s) { return s->noiseQueued == sent; });
    if (allGotAll) {
        say(QStringLiteral("noise: done, %1 bytes to each link").arg(sent));
        return;
    }
    for (const auto &session : std::as_const(m_sessions)) {
        say(QStringLiteral("noise: done, %1 bytes to %2 (%3 skipped while its queue was full)")
                .arg(session->noiseQueued)
                .arg(session->name)
                .arg(sent - session->noiseQueued));
    }
}

// One turn: a slice of each client with input, in order; a client whose replies wait
// unsent leaves the queue until it takes them (onInputWaiting() again).
void Simulator::serveTurn()
{
    const QList<std::shared_ptr<Session>> ready = std::exchange(m_ready, {});
    for (const auto &session : ready) {
        session->queued = false;
        if (session->closing) {
            continue;
        }
        if (session->unsent() > kReadBacklog) {
            if (!session->stalled.isValid()) {
                session->stalled.start();
            }
            continue;
        }
        onReceived(*session, session->read(kTurnBytes));
        if (!session->closing && session->waiting() > 0) {
            session->queued = true;
            m_ready.append(session);
        }
    }
    if (m_ready.isEmpty()) {
        m_turn.stop();
    }
}

// Once a second: how many commands a flooding client sent beyond those printed, and away
// with a client that has taken none of its replies for too long.
void Simulator::housekeeping()
{
    const QList<std::shared_ptr<Session>> sessions = m_sessions;
    for (const auto &session : sessions) {
        if (session->unprinted > 0) {
            say(QStringLiteral("%1: %2 more commands in the last second, not shown")
                    .arg(session->name)
                    .arg(session->unprinted));
        }
        session->printed = 0;
        session->unprinted = 0;
        if (session->stalled.isValid() && session->stalled.elapsed() > m_stallMs) {
            say(QStringLiteral("%1: reads nothing, %2 bytes unsent; dropped")
                    .arg(session->name)
                    .arg(session->unsent()));
            session->stalled.invalidate();
            session->drop();
        }
    }
}
