#pragma once

#include "link.h"
#include "protocol.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

// The simulated router's side of every link: each command answered in turn and fairly, the faults
// applied, unasked traffic sent, and a client that reads nothing dropped.

// Unasked traffic skips a client whose queue holds more than kNoiseBacklog; when it is done, the
// simulator says how much each link was given.
inline constexpr qint64 kNoiseBacklog = qint64(4) * 1024 * 1024;
// Fair to every client: a turn of the event loop reads at most kTurnBytes of one client before
// the next; a client with more than kReadBacklog of replies unsent is not read until it takes
// them, and dropped when it takes none for a while (kStallMs unless set).
inline constexpr qint64 kReadBacklog = qint64(256) * 1024;
inline constexpr qint64 kStallMs = 5000;

// One connection or serial line: its command stream and what goes back.
struct Session
{
    QString name;
    CommandReader reader;
    Outbox *outbox = nullptr;
    // Bytes written to the link and not yet gone.
    std::function<qint64()> unsent = [] { return qint64(0); };
    // Reads at most the bytes asked for from the link; how many wait there.
    std::function<QByteArray(qint64)> read;
    std::function<qint64()> waiting = [] { return qint64(0); };
    // Closes the link at once, whatever is unsent.
    std::function<void()> drop = [] {};
    QElapsedTimer stalled; // since its backlog stopped its reading
    int commands = 0;
    qint64 noiseQueued = 0; // bytes of unasked traffic given to the link
    bool closing = false;
    bool queued = false;
    int printed = 0;   // commands printed in this second
    int unprinted = 0; // and those only counted
};

class Simulator : public QObject
{
    Q_OBJECT
public:
    Simulator(const FaultOptions &faults, bool quiet);

    SimRouter router;
    void setStallTimeout(int ms) { m_stallMs = ms; }
    // Answers from a session log first.
    void setReplay(ReplayScript script) { m_replay = std::move(script); }

    std::shared_ptr<Session> open(const QString &name, Outbox::Writer write, Outbox::Closer close,
                                  std::function<qint64()> unsent = {});
    void onClosed(const std::shared_ptr<Session> &session);
    void onReceived(Session &session, const QByteArray &bytes);
    QByteArray answer(const QByteArray &command);
    // The link has input for a turn of its own (or its backlog went down).
    void onInputWaiting(const std::shared_ptr<Session> &session);
    // Some of its replies went: below the bound, its input is read again; above it, the client
    // reads, if slowly, and is not dropped for it.
    void onRepliesTaken(const std::shared_ptr<Session> &session);
    void startNoise(double bytesPerSecond, int chunk, const QByteArray &pattern, double seconds);

private:
    void sayNoiseDone(qint64 sent);
    // One turn: a slice of each client with input, in order; a client whose replies wait
    // unsent leaves the queue until it takes them (onInputWaiting() again).
    void serveTurn();
    // Once a second: how many commands a flooding client sent beyond those printed, and away
    // with a client that has taken none of its replies for too long.
    void housekeeping();

    QTimer m_turn;
    QTimer m_housekeeping;
    qint64 m_stallMs = kStallMs;
    QList<std::shared_ptr<Session>> m_ready;
    QTimer *m_noise = nullptr;
    FaultOptions m_faults;
    bool m_quiet;
    std::optional<ReplayScript> m_replay;
    QList<std::shared_ptr<Session>> m_sessions;
};
