// Start-up time (process start to first shown window) and peak memory of the panel beside a bare
// Qt window, run alternately so both see the same machine.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRuns = 15;
constexpr double kTimeGoal = 1.5;
constexpr double kTimeAim = 1.25;
constexpr double kMemoryGoal = 1.2;

struct Sample
{
    double ms;
    long long peakKiB;
};

bool runOnce(const QString &program, Sample *sample)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    if (!process.waitForStarted(10000)) {
        return false;
    }
    QByteArray out;
    while (!out.contains('\n') && process.waitForReadyRead(10000)) {
        out += process.readAllStandardOutput();
    }
    sample->ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    process.waitForFinished(10000);
    const QList<QByteArray> words = out.trimmed().split(' ');
    if (words.size() != 2 || words[0] != "shown") {
        return false;
    }
    sample->peakKiB = words[1].toLongLong();
    return true;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    std::vector<double> bareMs, panelMs, bareKiB, panelKiB;
    for (int run = 0; run < kRuns; ++run) {
        Sample bare{}, panel{};
        if (!runOnce(QStringLiteral(BARE_PROGRAM), &bare) ||
            !runOnce(QStringLiteral(PANEL_PROGRAM), &panel)) {
            std::fprintf(stderr, "a start-up probe did not report its window\n");
            return 1;
        }
        bareMs.push_back(bare.ms);
        panelMs.push_back(panel.ms);
        bareKiB.push_back(static_cast<double>(bare.peakKiB));
        panelKiB.push_back(static_cast<double>(panel.peakKiB));
    }
    const double timeRatio = median(panelMs) / median(bareMs);
    const double memoryRatio = median(panelKiB) / median(bareKiB);
    std::printf("start-up, median of %d runs each\n", kRuns);
    std::printf("  bare window  %7.1f ms  %7.1f MiB\n", median(bareMs), median(bareKiB) / 1024);
    std::printf("  panel        %7.1f ms  %7.1f MiB\n", median(panelMs), median(panelKiB) / 1024);
    std::printf("  time ratio   %.2f (goal <= %.2f, aim %.2f)  %s\n", timeRatio, kTimeGoal,
                kTimeAim, timeRatio <= kTimeGoal ? "ok" : "OVER");
    std::printf("  memory ratio %.2f (goal <= %.2f)  %s\n", memoryRatio, kMemoryGoal,
                memoryRatio <= kMemoryGoal ? "ok" : "OVER");
    return 0;
}
