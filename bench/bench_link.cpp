// The panel connected to the simulated router (a separate process): CPU while idle, and under a
// flood of unasked traffic the CPU per received MB, the monitor's pace and that every byte came.
#include "app/frmrtr.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sys/resource.h>

namespace {

constexpr double kIdleGoalPercent = 0.5;
constexpr double kTickGoalMs = 100;
constexpr int kFloodRate = 5'000'000;
constexpr int kFloodChunk = 4096;
constexpr int kFloodSeconds = 10;

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval &t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs the event loop until done() or the time is up.
bool waitFor(const std::function<bool()> &done, int ms)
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
    poll.start(5);
    loop.exec();
    return done();
}

void sleepLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

class Router
{
public:
    bool start(const QStringList &arguments)
    {
        m_process.start(
            QStringLiteral(RTRSIM_PROGRAM),
            QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--quiet")} +
                arguments);
        static const QRegularExpression kListening(QStringLiteral("listening on .*:(\\d+)"));
        return waitFor(
            [&] {
                const auto match = kListening.match(output());
                m_port = match.hasMatch() ? static_cast<quint16>(match.captured(1).toUInt()) : 0;
                return m_port != 0;
            },
            5000);
    }
    ~Router()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    QString output()
    {
        m_output += QString::fromLatin1(m_process.readAllStandardOutput());
        return m_output;
    }
    quint16 port() const { return m_port; }

private:
    QProcess m_process;
    QString m_output;
    quint16 m_port = 0;
};

bool connectPanel(frmRTR &window, quint16 port)
{
    window.findChild<QLineEdit *>(QStringLiteral("txtPort"))->setText(QString::number(port));
    window.findChild<QPushButton *>(QStringLiteral("cmdConnect"))->click();
    auto *status = window.findChild<QLabel *>(QStringLiteral("lblStat"));
    return waitFor([status] { return status->text() == QStringLiteral("Connected"); }, 5000);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int idleSeconds = qEnvironmentVariableIntValue("BENCH_IDLE_SECONDS") > 0
                                ? qEnvironmentVariableIntValue("BENCH_IDLE_SECONDS")
                                : 60;
    QTemporaryDir dir;
    frmRTR window(dir.path());
    window.show();

    {
        Router router;
        if (!router.start({}) || !connectPanel(window, router.port())) {
            std::fprintf(stderr, "the panel did not connect to the simulated router\n");
            return 1;
        }
        const double cpu = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        sleepLoop(idleSeconds * 1000);
        const double percent =
            100 * (cpuSeconds() - cpu) / (static_cast<double>(wall.elapsed()) / 1e3);
        std::printf("| idle CPU of a connected panel over %d s | %.3f %% of one core | < %.1f %% | "
                    "%s |\n",
                    idleSeconds, percent, kIdleGoalPercent,
                    percent < kIdleGoalPercent ? "ok" : "over");
        window.findChild<QPushButton *>(QStringLiteral("cmdClose"))->click();
    }

    Router flood;
    const QStringList noise = {QStringLiteral("--noise-rate"),    QString::number(kFloodRate),
                               QStringLiteral("--noise-chunk"),   QString::number(kFloodChunk),
                               QStringLiteral("--noise-seconds"), QString::number(kFloodSeconds)};
    if (!flood.start(noise)) {
        std::fprintf(stderr, "the flooding router did not start\n");
        return 1;
    }
    QList<qint64> tickTimes;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(window.findChild<QTimer *>(QStringLiteral("timeStat")), &QTimer::timeout, &app,
                     [&] { tickTimes.append(clock.elapsed()); });
    waitFor([] { return false; }, 600); // the monitor sees the link down first
    const double cpu = cpuSeconds();
    if (!connectPanel(window, flood.port())) {
        std::fprintf(stderr, "the panel did not connect to the flooding router\n");
        return 1;
    }
    tickTimes.clear();
    static const QRegularExpression kDone(QStringLiteral("noise: done, (\\d+) bytes"));
    qint64 sent = 0;
    waitFor(
        [&] {
            const auto match = kDone.match(flood.output());
            sent = match.hasMatch() ? match.captured(1).toLongLong() : 0;
            return sent > 0;
        },
        (kFloodSeconds + 10) * 1000);
    const qint64 floodEnd = clock.elapsed();
    const bool complete = waitFor([&] { return window.global().strRxBuffer.size() >= sent; }, 1000);
    const double cpuPerMB = (cpuSeconds() - cpu) / (static_cast<double>(sent) / 1e6) * 1e3;

    double worst = 0;
    for (qsizetype i = 1; i < tickTimes.size(); ++i) {
        if (tickTimes[i] <= floodEnd) {
            worst = std::max(worst,
                             std::fabs(static_cast<double>(tickTimes[i] - tickTimes[i - 1]) - 500));
        }
    }
    std::printf("| flood of %d MB/s in %d-byte pieces for %d s: bytes received | %lld of %lld "
                "| all, within 1 s | %s |\n",
                kFloodRate / 1'000'000, kFloodChunk, kFloodSeconds,
                static_cast<long long>(window.global().strRxBuffer.size()),
                static_cast<long long>(sent), complete ? "ok" : "over");
    std::printf("| CPU per received MB under the flood | %.2f ms | | |\n", cpuPerMB);
    std::printf("| 500 ms monitor ticks during the flood, worst deviation | %.1f ms | <= %.0f ms | "
                "%s |\n",
                worst, kTickGoalMs, worst <= kTickGoalMs ? "ok" : "over");
    return 0;
}
