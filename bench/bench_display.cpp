// The panel's cost of showing traffic against the floor of any Qt window that shows it: a bare
// window with one socket, a text and a hex label updated every 40 ms (display_floor). Each round
// runs the floor and the panel in turn, each alone with a sender of its own, for the same time;
// the order changes from round to round. Arguments name the loads to run (all when none is named).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

constexpr double kRatioGoal = 1.2;
constexpr int kWarmUpMs = 1000;
constexpr int kMeasuredSeconds = 10;
constexpr int kRounds = 5;

struct Load
{
    const char *key; // as an argument names it
    const char *name;
    int rate;  // bytes a second
    int chunk; // bytes a chunk
};

// A chunk of each size a hundred times a second, so that each arrives alone, and a flood.
constexpr Load kLoads[] = {
    {"trickle", "a trickle of 100 one-byte chunks a second", 100, 1},
    {"64B", "100 chunks of 64 bytes a second", 6400, 64},
    {"4KiB", "100 chunks of 4096 bytes a second", 409'600, 4096},
    {"64KiB", "100 chunks of 65536 bytes a second", 6'553'600, 65536},
    {"flood", "a flood of 5 MB/s in 4096-byte chunks", 5'000'000, 4096},
};

// Sends the unasked traffic to every client at a steady rate. The stream is "NOISE" CR LF repeated
// and cut into chunks, so that one chunk differs from the next as a router's replies do: a display
// that showed the same chunk again would have nothing to draw.
class Sender : public QObject
{
public:
    explicit Sender(const Load &load) : m_load(load)
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *client = m_server.nextPendingConnection()) {
                m_clients.push_back(client);
            }
        });
        m_tick.setTimerType(Qt::PreciseTimer);
        connect(&m_tick, &QTimer::timeout, this, &Sender::sendDue);
    }

    quint16 port() const { return m_server.serverPort(); }
    void start()
    {
        m_clock.start();
        m_tick.start(5);
    }

private:
    void sendDue()
    {
        static constexpr QByteArrayView kPattern("NOISE\r\n");
        const double due = m_load.rate * static_cast<double>(m_clock.nsecsElapsed()) / 1e9;
        while (static_cast<double>(m_sent + m_load.chunk) <= due) {
            QByteArray chunk(m_load.chunk, Qt::Uninitialized);
            for (char &byte : chunk) {
                byte = kPattern[m_sent++ % kPattern.size()];
            }
            for (QTcpSocket *client : m_clients) {
                client->write(chunk);
            }
        }
    }

    Load m_load;
    QTcpServer m_server;
    std::vector<QTcpSocket *> m_clients;
    QTimer m_tick;
    QElapsedTimer m_clock;
    qint64 m_sent = 0;
};

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// A program under measurement: started with the router's port, asked for its CPU time.
class Measured
{
public:
    explicit Measured(const QString &program) : m_program(program) {}
    ~Measured()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

    bool start(quint16 port)
    {
        m_process.start(m_program, {QString::number(port)});
        return m_process.waitForStarted() && readLine() == "connected";
    }

    std::optional<double> cpuSeconds()
    {
        m_process.write("cpu\n");
        const QByteArray line = readLine();
        bool ok = false;
        const double seconds = line.startsWith("cpu ") ? line.mid(4).toDouble(&ok) : 0;
        return ok ? std::optional(seconds) : std::nullopt;
    }

private:
    QByteArray readLine()
    {
        QElapsedTimer clock;
        clock.start();
        while (!m_process.canReadLine() && m_process.state() == QProcess::Running &&
               clock.elapsed() < 10000) {
            m_process.waitForReadyRead(100);
        }
        return m_process.readLine().trimmed();
    }

    QString m_program;
    QProcess m_process;
};

struct Round
{
    double panelPercent;
    double floorPercent;
    double ratio() const { return panelPercent / floorPercent; }
};

// One program's CPU in percent of a core, started afresh, fed for a while, then measured.
std::optional<double> measure(const Load &load, const QString &program)
{
    Sender sender(load);
    Measured measured(program);
    if (!measured.start(sender.port())) {
        return std::nullopt;
    }
    sender.start();
    runFor(kWarmUpMs);
    const std::optional<double> before = measured.cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    runFor(kMeasuredSeconds * 1000);
    const std::optional<double> after = measured.cpuSeconds();
    if (!before || !after) {
        return std::nullopt;
    }
    return 100 * (*after - *before) / (static_cast<double>(wall.elapsed()) / 1e3);
}

// One round: the floor and the panel in turn, the panel first in every other round.
std::optional<Round> measureRound(const Load &load, int round)
{
    const QString floorProgram = QStringLiteral(FLOOR_PROGRAM);
    const QString panelProgram = QStringLiteral(PANEL_PROGRAM);
    std::optional<double> floor;
    std::optional<double> panel;
    if (round % 2 == 0) {
        floor = measure(load, floorProgram);
        panel = floor ? measure(load, panelProgram) : std::nullopt;
    } else {
        panel = measure(load, panelProgram);
        floor = panel ? measure(load, floorProgram) : std::nullopt;
    }
    if (!floor || !panel) {
        return std::nullopt;
    }
    return Round{*panel, *floor};
}

// A few percent of a core moves with whatever else the machine does: the median of some rounds.
bool report(const Load &load)
{
    std::vector<Round> rounds;
    for (int i = 0; i < kRounds; ++i) {
        const std::optional<Round> round = measureRound(load, i);
        if (!round) {
            return false;
        }
        rounds.push_back(*round);
    }
    std::sort(rounds.begin(), rounds.end(),
              [](const Round &a, const Round &b) { return a.ratio() < b.ratio(); });
    const Round &median = rounds[rounds.size() / 2];
    std::printf(
        "| %s (%s), %d s, median of %d: CPU of the panel (of a bare window with one "
        "socket, a text and a hex label) | %.2f %% (%.2f %%) of one core, %.2fx (%.2fx to %.2fx) | "
        "<= %.1fx | %s |\n",
        load.name, qPrintable(qEnvironmentVariable("QT_QPA_PLATFORM")), kMeasuredSeconds, kRounds,
        median.panelPercent, median.floorPercent, median.ratio(), rounds.front().ratio(),
        rounds.back().ratio(), kRatioGoal, median.ratio() <= kRatioGoal ? "ok" : "over");
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList asked = QCoreApplication::arguments().mid(1);
    int failed = 0;
    for (const Load &load : kLoads) {
        if (!asked.isEmpty() && !asked.contains(QLatin1String(load.key))) {
            continue;
        }
        if (!report(load)) {
            std::printf("| %s: panel against the floor | failed | | over |\n", load.name);
            ++failed;
        }
    }
    return failed == 0 ? 0 : 1;
}
