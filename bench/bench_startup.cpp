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
    struct Series
    {
        const char *program;
        std::vector<double> ms;
        std::vector<double> kib;
    };
    Series bare{BARE_PROGRAM, {}, {}};
    Series text{TEXT_PROGRAM, {}, {}};
    Series panel{PANEL_PROGRAM, {}, {}};
    for (int run = 0; run < kRuns; ++run) {
        for (Series *series : {&bare, &text, &panel}) {
            Sample sample{};
            if (!runOnce(QString::fromLatin1(series->program), &sample)) {
                std::fprintf(stderr, "a start-up probe did not report its window\n");
                return 1;
            }
            series->ms.push_back(sample.ms);
            series->kib.push_back(static_cast<double>(sample.peakKiB));
        }
    }
    const double timeRatio = median(panel.ms) / median(bare.ms);
    const double memoryRatio = median(panel.kib) / median(bare.kib);
    std::printf("| start-up to first painted window: bare window / one label / panel | %.1f / %.1f "
                "/ %.1f ms | | |\n",
                median(bare.ms), median(text.ms), median(panel.ms));
    std::printf("| start-up, panel against the bare window | %.2fx (%.2fx against one label) | <= "
                "%.2fx (aim %.2fx) | %s |\n",
                timeRatio, median(panel.ms) / median(text.ms), kTimeGoal, kTimeAim,
                timeRatio <= kTimeGoal ? "ok" : "over");
    std::printf("| peak memory at first window: bare / one label / panel | %.1f / %.1f / %.1f MiB "
                "| | |\n",
                median(bare.kib) / 1024, median(text.kib) / 1024, median(panel.kib) / 1024);
    std::printf("| peak memory, panel against the bare window | %.2fx (%.2fx against one label) | "
                "<= %.2fx | %s |\n",
                memoryRatio, median(panel.kib) / median(text.kib), kMemoryGoal,
                memoryRatio <= kMemoryGoal ? "ok" : "over");
    return 0;
}
