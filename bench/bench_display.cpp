// The panel's cost of showing traffic against the floor of any Qt window that shows it: a bare
// window with one socket and one label updated every 40 ms (display_floor). Both are connected to
// one sender at once, here, which writes each chunk to both; each one's CPU is read at the same
// moments.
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
    const char *name;
    int rate;  // bytes a second
    int chunk; // bytes a chunk
};

constexpr Load kLoads[] = {
    {"a trickle of 100 one-byte chunks a second", 100, 1},
    {"a flood of 5 MB/s in 4096-byte chunks", 5'000'000, 4096},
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

// One round: both programs started afresh, fed for a while, then measured over the same seconds.
std::optional<Round> measure(const Load &load)
{
    Sender sender(load);
    Measured floor(QStringLiteral(FLOOR_PROGRAM));
    Measured panel(QStringLiteral(PANEL_PROGRAM));
    if (!floor.start(sender.port()) || !panel.start(sender.port())) {
        return std::nullopt;
    }
    sender.start();
    runFor(kWarmUpMs);
    const std::optional<double> floorBefore = floor.cpuSeconds();
    const std::optional<double> panelBefore = panel.cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    runFor(kMeasuredSeconds * 1000);
    const std::optional<double> floorAfter = floor.cpuSeconds();
    const std::optional<double> panelAfter = panel.cpuSeconds();
    if (!floorBefore || !panelBefore || !floorAfter || !panelAfter) {
        return std::nullopt;
    }
    const double elapsed = static_cast<double>(wall.elapsed()) / 1e3;
    return Round{100 * (*panelAfter - *panelBefore) / elapsed,
                 100 * (*floorAfter - *floorBefore) / elapsed};
}

// A few percent of a core moves with whatever else the machine does: the median of some rounds.
bool report(const Load &load)
{
    std::vector<Round> rounds;
    for (int i = 0; i < kRounds; ++i) {
        const std::optional<Round> round = measure(load);
        if (!round) {
            return false;
        }
        rounds.push_back(*round);
    }
    std::sort(rounds.begin(), rounds.end(),
              [](const Round &a, const Round &b) { return a.ratio() < b.ratio(); });
    const Round &median = rounds[rounds.size() / 2];
    std::printf("| %s (%s), %d s, median of %d: CPU of the panel (of a bare window with one "
                "socket and one label) | %.2f %% (%.2f %%) of one core, %.2fx (%.2fx to %.2fx) | "
                "<= %.1fx | %s |\n",
                load.name, qPrintable(qEnvironmentVariable("QT_QPA_PLATFORM")), kMeasuredSeconds,
                kRounds, median.panelPercent, median.floorPercent, median.ratio(),
                rounds.front().ratio(), rounds.back().ratio(), kRatioGoal,
                median.ratio() <= kRatioGoal ? "ok" : "over");
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int failed = 0;
    for (const Load &load : kLoads) {
        if (!report(load)) {
            std::printf("| %s: panel against the floor | failed | | over |\n", load.name);
            ++failed;
        }
    }
    return failed == 0 ? 0 : 1;
}
