#pragma once

#include <QByteArray>

#include <array>
#include <optional>
#include <utility>

// The download of source or destination names: one request a tick, numbers from the start list's
// pick to the end list's. Both kinds count on one shared counter: starting one moves the other's
// count too, so that the names files come out as operators' earlier panels wrote them. The
// caller does the I/O; this decides what to send and when to stop, and which failures to tell
// the operator (each kind of failure once a run).
class NamesDownload
{
public:
    enum class Kind { Source, Destination };

    // first is the start list's index: the first request asks for number first + 1.
    void start(Kind kind, int first);
    // The request to send on this tick of kind's run, or nothing when the run has finished: the
    // counter has passed the number at end, the end list's index as it stands now.
    std::optional<QByteArray> tick(Kind kind, int end);
    bool running(Kind kind) const { return run(kind).running; }
    // The run ends where it is, as at a close: no more requests, nothing to write.
    void stop(Kind kind) { run(kind).running = false; }

    // A request of kind's run went out; the count is what the run can expect back.
    void sent(Kind kind) { ++run(kind).requestsSent; }
    int requestsSent(Kind kind) const { return run(kind).requestsSent; }

    // True the first time in a run, so that the operator is told once.
    bool sendFailed(Kind kind) { return once(run(kind).sendFailureTold); }
    bool readFailed(Kind kind) { return once(run(kind).readFailureTold); }
    // Received data was dropped: true when a running run has not been told yet (all are now).
    bool dataDropped();

private:
    struct Run
    {
        bool running = false;
        int requestsSent = 0;
        bool sendFailureTold = false;
        bool readFailureTold = false;
        bool dropTold = false;
    };
    static bool once(bool &told) { return !std::exchange(told, true); }
    Run &run(Kind kind) { return m_runs[static_cast<size_t>(kind)]; }
    const Run &run(Kind kind) const { return m_runs[static_cast<size_t>(kind)]; }

    qint16 m_nextEntry = 0;
    std::array<Run, 2> m_runs{};
};
