// The panel connected to the simulated router (a separate process): CPU while idle; how soon a
// chunk shows after a long one; how late a take goes out while a names file waits on storage that
// stalls; under a flood of unasked traffic the CPU per received MB, the monitor's pace and that
// every byte came; its memory under a TCP flood as fast as it can read and under a serial flood
// nobody reads; the simulator's CPU while it is out of descriptors, and how soon it answers one
// client while two others abuse it.
#include "app/chunkbox.h"
#include "app/frmrtr.h"
#include "app/look.h"
#include "core/filewriter.h"
#include "core/sessionlog.h"
#include "links/serialcontrol.h"
#include "links/tcpcontrol.h"
#include "linksupport.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/resource.h>
#include <thread>
#include <vector>

using testsupport::SerialPeer;
using testsupport::SimulatorProcess;

namespace {

constexpr double kIdleGoalPercent = 0.5;
constexpr double kTickGoalMs = 100;
constexpr int kFloodRate = 5'000'000;
constexpr int kFloodChunk = 4096;
constexpr int kFloodSeconds = 10;
constexpr double kFloodCpuGoalMsPerMB = 10;
constexpr int kFastFloodRate = 1'000'000'000;
constexpr int kFastFloodChunk = 65536;
constexpr double kFloodMemoryGoalMiB = 32; // over the receive buffer's bound
constexpr int kPtyFloodSeconds = 10;
constexpr double kPtyGrowthGoalMiB = 2; // once the serial input's bound is reached
constexpr int kTrickleRate = 100;       // one-byte chunks a second
constexpr int kTrickleSeconds = 5;
constexpr int kTrickleRounds = 9;
constexpr double kTrickleGoalPercent = 1.5;
constexpr double kTrickleLogRatio = 1.1;
constexpr int kDescriptorLimit = 48;
constexpr int kDescriptorClients = 60;
constexpr int kDescriptorSeconds = 3;
constexpr double kDescriptorCpuGoalPercent = 5;
constexpr int kFairRequests = 20;
constexpr qint64 kEndlessBytes = 30'000'000;
constexpr double kFairMedianGoalMs = 50;
constexpr double kFairWorstGoalMs = 200;
constexpr double kFairMemoryGoalMiB = 64;
constexpr int kLongChunkRuns = 20;
constexpr double kShowGoalMs = 50;
constexpr std::chrono::milliseconds kStall(2000);
constexpr int kStallNames = 100;
constexpr int kTakeEveryMs = 20;
constexpr double kTakeGoalMs = 20;

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval &t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double residentMiB()
{
    const qint64 kib = testsupport::residentKiB();
    return kib < 0 ? -1 : static_cast<double>(kib) / 1024;
}

// Runs the event loop until done() or the time is up.
bool waitFor(const std::function<bool()> &done, int ms, int pollMs = 5)
{
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || clock.elapsed() > ms) {
            loop.quit();
        }
    });
    poll.start(pollMs);
    loop.exec();
    return done();
}

void sleepLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool connectPanel(frmRTR &window, quint16 port)
{
    window.findChild<QLineEdit *>(QStringLiteral("txtPort"))->setText(QString::number(port));
    window.findChild<QPushButton *>(QStringLiteral("cmdConnect"))->click();
    auto *status = window.findChild<QLabel *>(QStringLiteral("lblStat"));
    return waitFor([status] { return status->text() == QStringLiteral("Connected"); }, 5000);
}

void closePanel(frmRTR &window)
{
    window.findChild<QPushButton *>(QStringLiteral("cmdClose"))->click();
    waitFor([] { return false; }, 600); // the monitor sees the link down
}

const char *verdict(bool ok)
{
    return ok ? "ok" : "over";
}

// The noise options of the simulator.
QStringList noise(int rate, int chunk, int seconds)
{
    return {QStringLiteral("--quiet"), QStringLiteral("--noise-rate"),
            QString::number(rate),     QStringLiteral("--noise-chunk"),
            QString::number(chunk),    QStringLiteral("--noise-seconds"),
            QString::number(seconds)};
}

qint64 noiseSent(SimulatorProcess &sim, int seconds)
{
    static const QRegularExpression kDone(QStringLiteral("noise: done, (\\d+) bytes"));
    qint64 sent = 0;
    // Looked for ten times a second: this wait runs beside the CPU figures, and a look every few
    // milliseconds through the simulator's whole output cost 1.5 ms of them per MB.
    waitFor(
        [&] {
            const auto match = kDone.match(sim.output());
            sent = match.hasMatch() ? match.captured(1).toLongLong() : 0;
            return sent > 0;
        },
        (seconds + 10) * 1000, 100);
    return sent;
}

// The window logs the session while this lives, when there is a log.
class LogScope
{
public:
    LogScope(frmRTR &window, SessionLog *log) : m_window(window), m_log(log)
    {
        m_window.setSessionLog(m_log);
    }
    ~LogScope() { m_window.setSessionLog(nullptr); }
    LogScope(const LogScope &) = delete;
    LogScope &operator=(const LogScope &) = delete;
    const char *suffix() const { return m_log ? ", with --log" : ""; }

private:
    frmRTR &m_window;
    SessionLog *m_log;
};

bool idleCpu(frmRTR &window, int seconds)
{
    SimulatorProcess router(QStringLiteral(RTRSIM_PROGRAM));
    if (!router.start({QStringLiteral("--quiet")}) || !connectPanel(window, router.port())) {
        return false;
    }
    const double cpu = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    sleepLoop(seconds * 1000);
    const double percent = 100 * (cpuSeconds() - cpu) / (static_cast<double>(wall.elapsed()) / 1e3);
    std::printf(
        "| idle CPU of a connected panel over %d s | %.3f %% of one core | < %.1f %% | %s |\n",
        seconds, percent, kIdleGoalPercent, verdict(percent < kIdleGoalPercent));
    closePanel(window);
    return true;
}

bool steadyFlood(frmRTR &window, SessionLog *log)
{
    const LogScope logging(window, log);
    QObject scope; // the connections end with this function
    SimulatorProcess flood(QStringLiteral(RTRSIM_PROGRAM));
    if (!flood.start(noise(kFloodRate, kFloodChunk, kFloodSeconds))) {
        return false;
    }
    QList<qint64> tickTimes;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(window.internals().statusTimer, &QTimer::timeout, &scope,
                     [&] { tickTimes.append(clock.elapsed()); });
    qint64 received = 0;
    QObject::connect(window.internals().tcp, &TcpControl::dataArrived, &scope,
                     [&](qint64 bytes) { received += bytes; });
    const double cpu = cpuSeconds();
    if (!connectPanel(window, flood.port())) {
        return false;
    }
    tickTimes.clear();
    const qint64 sent = noiseSent(flood, kFloodSeconds);
    const qint64 floodEnd = clock.elapsed();
    const bool complete = waitFor([&] { return received >= sent; }, 1000);
    const double cpuPerMB = (cpuSeconds() - cpu) / (static_cast<double>(sent) / 1e6) * 1e3;

    double worst = 0;
    for (qsizetype i = 1; i < tickTimes.size(); ++i) {
        if (tickTimes[i] <= floodEnd) {
            worst = std::max(worst,
                             std::fabs(static_cast<double>(tickTimes[i] - tickTimes[i - 1]) - 500));
        }
    }
    std::printf("| flood of %d MB/s in %d-byte pieces for %d s%s: bytes received | %lld of %lld "
                "| all, within 1 s | %s |\n",
                kFloodRate / 1'000'000, kFloodChunk, kFloodSeconds, logging.suffix(),
                static_cast<long long>(received), static_cast<long long>(sent), verdict(complete));
    std::printf("| CPU per received MB under the flood%s | %.2f ms | <= %.0f ms | %s |\n",
                logging.suffix(), cpuPerMB, kFloodCpuGoalMsPerMB,
                verdict(cpuPerMB <= kFloodCpuGoalMsPerMB));
    std::printf(
        "| 500 ms monitor ticks during the flood%s, worst deviation | %.1f ms | <= %.0f ms | "
        "%s |\n",
        logging.suffix(), worst, kTickGoalMs, verdict(worst <= kTickGoalMs));
    closePanel(window);
    return true;
}

// The least any log that keeps the crash bound costs, written here without the project's code: a
// thread of its own, woken with each arrival's line at most a tenth of a second after the first of
// them (80 ms on, as the trickle's arrivals come), appending them to a file.
class FloorLog
{
public:
    FloorLog(frmRTR &window, const QString &path) : m_file(path)
    {
        m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
        QObject::connect(window.internals().tcp, &TcpControl::dataArrived, &m_scope, [this] {
            if (m_batch.isEmpty()) {
                m_age.start();
            }
            m_batch += "2027-01-03 10:00:00.000\ttcp 127.0.0.1:2000\treceived\tx\t78  \n";
            if (m_age.elapsed() >= 80) {
                {
                    const std::lock_guard lock(m_mutex);
                    m_handed += std::exchange(m_batch, QByteArray());
                }
                m_wake.release();
            }
        });
        m_thread = std::thread([this] {
            for (;;) {
                m_wake.acquire();
                QByteArray lines;
                {
                    const std::lock_guard lock(m_mutex);
                    lines = std::exchange(m_handed, QByteArray());
                }
                m_file.write(lines);
                if (m_stop) {
                    return;
                }
            }
        });
    }
    ~FloorLog()
    {
        m_stop = true;
        m_wake.release();
        m_thread.join();
    }
    FloorLog(const FloorLog &) = delete;
    FloorLog &operator=(const FloorLog &) = delete;

private:
    QFile m_file;
    QObject m_scope;
    QByteArray m_batch;
    QElapsedTimer m_age;
    std::mutex m_mutex;
    QByteArray m_handed;
    QSemaphore m_wake;
    // A wake may find its lines taken by the one before, so the end is said apart.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

enum class TrickleLog { None, Panel, Floor };

// A router sending one byte every 10 ms: the panel's CPU while it shows the traffic, in percent
// of one core.
std::optional<double> trickle(frmRTR &window, SessionLog *log, TrickleLog logged)
{
    const LogScope logging(window, logged == TrickleLog::Panel ? log : nullptr);
    std::optional<FloorLog> floor;
    if (logged == TrickleLog::Floor) {
        floor.emplace(window, log->path() + QStringLiteral(".floor"));
    }
    SimulatorProcess router(QStringLiteral(RTRSIM_PROGRAM));
    if (!router.start(noise(kTrickleRate, 1, kTrickleSeconds + 2)) ||
        !connectPanel(window, router.port())) {
        return std::nullopt;
    }
    sleepLoop(1000); // the trickle runs
    const double cpu = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    sleepLoop(kTrickleSeconds * 1000);
    const double percent = 100 * (cpuSeconds() - cpu) / (static_cast<double>(wall.elapsed()) / 1e3);
    closePanel(window);
    return percent;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The trickle without a log, with the session log and with the floor's in turn, round by round: a
// percent or two of a core moves with whatever else the machine does, so each figure is the median
// of the rounds, and each ratio the median of each round's own.
bool trickles(frmRTR &window, SessionLog *log)
{
    std::vector<double> bare;
    std::vector<double> logged;
    std::vector<double> ratios;
    std::vector<double> floorRatios;
    for (int round = 0; round < kTrickleRounds; ++round) {
        const std::optional<double> without = trickle(window, log, TrickleLog::None);
        const std::optional<double> with = trickle(window, log, TrickleLog::Panel);
        const std::optional<double> floor = trickle(window, log, TrickleLog::Floor);
        if (!without || !with || !floor) {
            return false;
        }
        bare.push_back(*without);
        logged.push_back(*with);
        ratios.push_back(*with / std::max(*without, 1e-9));
        floorRatios.push_back(*floor / std::max(*without, 1e-9));
    }
    for (const auto &[percents, suffix] :
         {std::pair(bare, ""), std::pair(logged, ", with --log")}) {
        const double percent = median(percents);
        std::printf("| a router trickling %d one-byte chunks a second for %d s%s, median of %d: "
                    "the panel's CPU | %.2f %% of one core | <= %.1f %% | %s |\n",
                    kTrickleRate, kTrickleSeconds, suffix, kTrickleRounds, percent,
                    kTrickleGoalPercent, verdict(percent <= kTrickleGoalPercent));
    }
    const double ratio = median(ratios);
    std::printf("| the trickle's CPU with --log against without, median of %d rounds | %.2fx "
                "(%.2fx to %.2fx) | <= %.1fx | %s |\n",
                kTrickleRounds, ratio, *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()), kTrickleLogRatio,
                verdict(ratio <= kTrickleLogRatio));
    std::printf("| the trickle's CPU with a bare thread writing each arrival's line at most 0.1 s "
                "late (any log's least) against without, median of %d rounds | %.2fx (%.2fx to "
                "%.2fx) | | |\n",
                kTrickleRounds, median(floorRatios),
                *std::min_element(floorRatios.begin(), floorRatios.end()),
                *std::max_element(floorRatios.begin(), floorRatios.end()));
    return true;
}

// A router sending a 65 535-byte chunk, then a short one as soon as the long one shows: how long
// the short one takes to show in the text box.
bool chunkAfterLongOne(frmRTR &window)
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost) || !connectPanel(window, server.serverPort()) ||
        !waitFor([&] { return server.hasPendingConnections(); }, 5000)) {
        return false;
    }
    QTcpSocket *peer = server.nextPendingConnection();
    auto *box = window.findChild<ChunkBox *>(QStringLiteral("txtRX"));
    std::vector<double> shown;
    for (int run = 0; run < kLongChunkRuns; ++run) {
        const QByteArray longChunk(65535, char('A' + run % 26));
        peer->write(longChunk);
        if (!waitFor([&] { return box->text().size() == longChunk.size(); }, 10000)) {
            return false;
        }
        QElapsedTimer clock;
        clock.start();
        const QString next = QStringLiteral("next %1").arg(run);
        peer->write(next.toLatin1());
        if (!waitFor([&] { return box->text() == next; }, 10000)) {
            return false;
        }
        shown.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    const double worst = *std::max_element(shown.begin(), shown.end());
    std::printf("| a short chunk after a 65535-byte one: shown in the text box after, median of %d "
                "(worst) | %.1f ms (%.1f ms) | <= %.0f ms | %s |\n",
                kLongChunkRuns, median(shown), worst, kShowGoalMs, verdict(worst <= kShowGoalMs));
    closePanel(window);
    return true;
}

struct TakeLateness
{
    double worst = 0;
    double median = 0;
    size_t takes = 0;
};

// A names download whose file is written to storage where every sync takes stall: a take is
// clicked every 20 ms from the end of the run until the file is on the disk, and each is timed
// from when it was due to when the router read it. The router answers each take, as one does.
std::optional<TakeLateness> takesWhileFileWritten(frmRTR &window, std::chrono::milliseconds stall)
{
    testsupport::FakeRouter router([](const QByteArray &command) {
        return command.startsWith(".S") ? QByteArray("OK\r\n") : testsupport::nameReply(command);
    });
    QTcpSocket *peer = nullptr;
    if (!connectPanel(window, router.port()) ||
        !waitFor([&] { return (peer = router.peer()) != nullptr; }, 5000)) {
        return std::nullopt;
    }
    setSyncDelay(stall);
    window.setMonitorIntervals({std::chrono::milliseconds(500), std::chrono::milliseconds(1000),
                                std::chrono::milliseconds(10)});
    window.findChild<QComboBox *>(QStringLiteral("cmbSrcEnd"))->setCurrentIndex(kStallNames - 1);
    const frmRTR::Internals parts = window.internals();
    window.findChild<QPushButton *>(QStringLiteral("cmdSrcDownload"))->click();
    if (!waitFor([&] { return !parts.sourceTimer->isActive(); }, 30000)) {
        return std::nullopt;
    }
    // The run's end handed its file to the writer; takes go out while it waits on the storage.
    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> due;
    std::vector<double> late;
    auto *take = window.findChild<QPushButton *>(QStringLiteral("cmdTake"));
    QTimer clicks;
    clicks.setTimerType(Qt::PreciseTimer);
    QObject::connect(&clicks, &QTimer::timeout, &window, [&] {
        // Due at its place on the 20 ms grid (the first 20 ms in), however late the timer fired.
        due.push_back(static_cast<qint64>(due.size() + 1) * kTakeEveryMs);
        take->click();
    });
    const qsizetype before = router.commands().size();
    QObject::connect(peer, &QTcpSocket::readyRead, &window, [&] {
        const QByteArrayList commands = router.commands();
        for (qsizetype i = before + qsizetype(late.size()); i < commands.size(); ++i) {
            if (commands[i].startsWith(".SV") && late.size() < due.size()) {
                late.push_back(static_cast<double>(clock.elapsed() - due[late.size()]));
            }
        }
    });
    clicks.start(kTakeEveryMs);
    // With no stall the file is written at once: the takes then run as long as a stall lasts.
    const bool written = waitFor([&] { return !parts.sourceWriter->busy(); }, 30000);
    waitFor([&] { return clock.elapsed() >= 2 * kStall.count(); }, 30000);
    clicks.stop();
    waitFor([&] { return late.size() == due.size(); }, 5000);
    setSyncDelay(std::chrono::milliseconds(0));
    window.setMonitorIntervals({});
    closePanel(window);
    if (!written || late.empty()) {
        return std::nullopt;
    }
    return TakeLateness{*std::max_element(late.begin(), late.end()), median(late), late.size()};
}

bool takeWhileStorageStalls(frmRTR &window)
{
    const std::optional<TakeLateness> stalled = takesWhileFileWritten(window, kStall);
    const std::optional<TakeLateness> plain =
        takesWhileFileWritten(window, std::chrono::milliseconds(0));
    if (!stalled || !plain) {
        return false;
    }
    std::printf("| a take every %d ms while a %d-name file is written, each sync stalled %lld s: "
                "late at the router, of %zu: worst (median); the same with no stall | %.1f ms "
                "(%.1f ms); %.1f ms (%.1f ms) | <= %.0f ms | %s |\n",
                kTakeEveryMs, kStallNames, static_cast<long long>(kStall.count() / 1000),
                stalled->takes, stalled->worst, stalled->median, plain->worst, plain->median,
                kTakeGoalMs, verdict(stalled->worst <= kTakeGoalMs));
    return true;
}

// idle: the panel's memory before it received anything.
bool fastFloodMemory(frmRTR &window, double idle, SessionLog *log)
{
    const LogScope logging(window, log);
    SimulatorProcess flood(QStringLiteral(RTRSIM_PROGRAM));
    if (!flood.start(noise(kFastFloodRate, kFastFloodChunk, kFloodSeconds))) {
        return false;
    }
    double peak = idle;
    QTimer sample;
    QObject::connect(&sample, &QTimer::timeout, &window,
                     [&] { peak = std::max(peak, residentMiB()); });
    sample.start(50);
    qint64 received = 0;
    QObject::connect(window.internals().tcp, &TcpControl::dataArrived, &sample,
                     [&](qint64 bytes) { received += bytes; });
    if (!connectPanel(window, flood.port())) {
        return false;
    }
    noiseSent(flood, kFloodSeconds);
    waitFor([] { return false; }, 500);
    const double bound = static_cast<double>(ReceiveBuffer::kDefaultLimit) / (1024 * 1024);
    const double over = peak - idle;
    std::printf("| TCP flood at up to %d MB/s for %d s (%.0f MB taken): peak memory over the idle "
                "panel%s | %.1f MiB | <= %.0f + %.0f MiB | %s |\n",
                kFastFloodRate / 1'000'000, kFloodSeconds, static_cast<double>(received) / 1e6,
                logging.suffix(), over, bound, kFloodMemoryGoalMiB,
                verdict(over <= bound + kFloodMemoryGoalMiB));
    closePanel(window);
    return true;
}

bool ptyFloodMemory(frmRTR &window)
{
    SerialPeer line;
    if (!line.isValid()) {
        return false;
    }
    const QString device = line.deviceName();
    window.internals().serial->setPortNameRule([device](int) { return device; });
    window.findChild<QWidget *>(QStringLiteral("chkCom(1)"))->setProperty("checked", true);
    window.findChild<QPushButton *>(QStringLiteral("cmdPort"))->click();
    auto *comm = window.internals().serial;
    if (!comm->isOpen()) {
        return false;
    }
    // Nobody reads: no Get, no download.
    const QByteArray chunk(64 * 1024, 'n');
    QTimer pump;
    QObject::connect(&pump, &QTimer::timeout, &window, [&] { line.writeSome(chunk); });
    pump.start(0);
    waitFor([&] { return comm->inputCount() >= SerialControl::kInputLimit; }, 10000);
    const double atBound = residentMiB();
    double peak = atBound;
    QTimer sample;
    QObject::connect(&sample, &QTimer::timeout, &window,
                     [&] { peak = std::max(peak, residentMiB()); });
    sample.start(50);
    sleepLoop(kPtyFloodSeconds * 1000);
    const double growth = peak - atBound;
    std::printf("| serial flood nobody reads, %d s at full speed: memory growth after the input "
                "bound | %.1f MiB | <= %.0f MiB (flat) | %s |\n",
                kPtyFloodSeconds, growth, kPtyGrowthGoalMiB, verdict(growth <= kPtyGrowthGoalMiB));
    pump.stop();
    comm->close();
    return true;
}

bool simulatorOutOfDescriptors()
{
    SimulatorProcess sim(QStringLiteral(RTRSIM_PROGRAM));
    sim.limitDescriptors(kDescriptorLimit);
    if (!sim.start({QStringLiteral("--quiet")})) {
        return false;
    }
    QObject owner;
    std::vector<QTcpSocket *> clients;
    for (int n = 0; n < kDescriptorClients; ++n) {
        auto *socket = new QTcpSocket(&owner);
        socket->connectToHost(QHostAddress::LocalHost, sim.port());
        clients.push_back(socket);
    }
    waitFor([&] { return sim.output().contains(QStringLiteral("cannot accept")); }, 5000);
    const double before = static_cast<double>(sim.cpuMilliseconds()) / 1e3;
    sleepLoop(kDescriptorSeconds * 1000);
    const double percent =
        100 * (static_cast<double>(sim.cpuMilliseconds()) / 1e3 - before) / kDescriptorSeconds;
    std::printf("| simulator out of descriptors (%d clients, limit %d) for %d s: its CPU | %.1f %% "
                "of one core | idle (< %.0f %%) | %s |\n",
                kDescriptorClients, kDescriptorLimit, kDescriptorSeconds, percent,
                kDescriptorCpuGoalPercent, verdict(percent < kDescriptorCpuGoalPercent));
    return true;
}

// One client sends ".RS1\r" as fast as it can and never reads, another sends 30 MB without a
// carriage return; a third asks 20 times and times each answer.
bool simulatorFairness()
{
    SimulatorProcess sim(QStringLiteral(RTRSIM_PROGRAM));
    if (!sim.start({})) {
        return false;
    }
    QObject owner;
    auto connected = [&](QTcpSocket *socket) {
        socket->connectToHost(QHostAddress::LocalHost, sim.port());
        return socket->waitForConnected(5000);
    };
    auto *flooder = new QTcpSocket(&owner);
    auto *endless = new QTcpSocket(&owner);
    auto *asker = new QTcpSocket(&owner);
    if (!connected(flooder) || !connected(endless) || !connected(asker)) {
        return false;
    }
    flooder->setReadBufferSize(1); // takes (almost) none of its replies
    QByteArray asks;
    for (int n = 0; n < 13'000; ++n) {
        asks += ".RS1\r";
    }
    auto flood = [flooder, &asks] {
        if (flooder->state() == QAbstractSocket::ConnectedState &&
            flooder->bytesToWrite() < 4 * asks.size()) {
            flooder->write(asks);
        }
    };
    QObject::connect(flooder, &QTcpSocket::bytesWritten, &owner, flood);
    flood();
    endless->write(QByteArray(kEndlessBytes, 'x'));
    sleepLoop(500); // the abuse at full speed

    std::vector<double> waits;
    QElapsedTimer clock;
    for (int n = 0; n < kFairRequests; ++n) {
        QEventLoop answered;
        QObject::connect(asker, &QTcpSocket::readyRead, &answered, [&] {
            if (asker->canReadLine()) {
                answered.quit();
            }
        });
        QTimer::singleShot(5000, &answered, &QEventLoop::quit);
        clock.start();
        asker->write(".RS3\r");
        answered.exec();
        if (!asker->canReadLine()) {
            waits.push_back(5000);
            break;
        }
        waits.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        asker->readLine();
        sleepLoop(20);
    }
    const double worst = *std::max_element(waits.begin(), waits.end());
    std::nth_element(waits.begin(), waits.begin() + waits.size() / 2, waits.end());
    const double median = waits[waits.size() / 2];
    const double memory = static_cast<double>(sim.peakMemoryKiB()) / 1024;
    const bool answered = static_cast<int>(waits.size()) == kFairRequests;
    std::printf(
        "| simulator under a client flooding \".RS1\\r\" unread and one sending 30 MB without "
        "CR: a third client's answer, median of %d (worst) | %.1f ms (%.1f ms) | <= %.0f ms "
        "(< %.0f ms) | %s |\n",
        kFairRequests, median, worst, kFairMedianGoalMs, kFairWorstGoalMs,
        verdict(answered && median <= kFairMedianGoalMs && worst < kFairWorstGoalMs));
    std::printf("| simulator's peak memory under that abuse | %.1f MiB | < %.0f MiB | %s |\n",
                memory, kFairMemoryGoalMiB, verdict(memory >= 0 && memory < kFairMemoryGoalMiB));
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setStyle(kPanelStyle);
    const int idleSeconds = qEnvironmentVariableIntValue("BENCH_IDLE_SECONDS") > 0
                                ? qEnvironmentVariableIntValue("BENCH_IDLE_SECONDS")
                                : 60;
    QTemporaryDir dir;
    frmRTR window(dir.path());
    window.show();
    if (!idleCpu(window, idleSeconds)) {
        std::fprintf(stderr, "the panel did not connect to the simulated router\n");
        return 1;
    }
    const double idle = residentMiB();
    QString why;
    const std::unique_ptr<SessionLog> log =
        SessionLog::open(dir.filePath(QStringLiteral("session.log")), &why);
    if (!log) {
        std::fprintf(stderr, "the session log did not open: %s\n", qPrintable(why));
        return 1;
    }
    // Each traffic benchmark without and with a session log, side by side; BENCH_ONLY=trickle
    // runs only the trickle.
    const std::array<SessionLog *, 2> logs{nullptr, log.get()};
    const bool everything = qgetenv("BENCH_ONLY") != "trickle";
    if (everything) {
        for (SessionLog *logged : logs) {
            if (!fastFloodMemory(window, idle, logged)) {
                std::fprintf(stderr, "the fast flood did not run\n");
                return 1;
            }
        }
        if (!chunkAfterLongOne(window)) {
            std::fprintf(stderr, "the long chunks did not come\n");
            return 1;
        }
        if (!takeWhileStorageStalls(window)) {
            std::fprintf(stderr, "the takes under stalled storage did not run\n");
            return 1;
        }
        for (SessionLog *logged : logs) {
            if (!steadyFlood(window, logged)) {
                std::fprintf(stderr, "the steady flood did not run\n");
                return 1;
            }
        }
    }
    if (!trickles(window, log.get())) {
        std::fprintf(stderr, "the trickle did not run\n");
        return 1;
    }
    if (!everything) {
        return 0;
    }
    if (!ptyFloodMemory(window)) {
        std::fprintf(stderr, "the serial flood did not run\n");
        return 1;
    }
    if (!simulatorOutOfDescriptors()) {
        std::fprintf(stderr, "the simulator did not start with few descriptors\n");
        return 1;
    }
    if (!simulatorFairness()) {
        std::fprintf(stderr, "the simulator did not take three clients\n");
        return 1;
    }
    return 0;
}
