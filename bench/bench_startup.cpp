// Start-up time (process start to the first fully painted window) and peak memory of the panel
// beside four yardsticks: the skeleton (the same controls with nothing behind them), a window
// with one label (which pays the font set-up any text needs), a bare window, and the bare window
// with a socket and a serial port (what the links' libraries bring, reported). Runs are
// interleaved so that all see the same machine; each figure is a median. The platform is the
// one in QT_QPA_PLATFORM (offscreen when unset); under a real X server (xcb) the figures are
// judged, offscreen only reported, since there the bare window sets up no fonts at all.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRuns = 15;
constexpr double kSkeletonTimeGoal = 1.10;
constexpr double kSkeletonMemoryGoal = 1.10;
constexpr double kBareTimeGoal = 1.6;
constexpr double kBareMemoryGoal = 1.30;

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

struct Series
{
    const char *program;
    std::vector<double> ms;
    std::vector<double> kib;
    double time() const { return median(ms); }
    double memory() const { return median(kib) / 1024; }
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const bool judged = platform == "xcb";
    Series bare{BARE_PROGRAM, {}, {}};
    Series text{TEXT_PROGRAM, {}, {}};
    Series links{LINKS_PROGRAM, {}, {}};
    Series skeleton{SKELETON_PROGRAM, {}, {}};
    Series panel{PANEL_PROGRAM, {}, {}};
    for (int run = 0; run < kRuns; ++run) {
        for (Series *series : {&bare, &text, &links, &skeleton, &panel}) {
            Sample sample{};
            if (!runOnce(QString::fromLatin1(series->program), &sample)) {
                std::fprintf(stderr, "a start-up probe did not report its window\n");
                return 1;
            }
            series->ms.push_back(sample.ms);
            series->kib.push_back(static_cast<double>(sample.peakKiB));
        }
    }
    auto verdict = [judged](bool ok) { return judged ? (ok ? "ok" : "over") : "reported"; };
    const char *where = platform.constData();
    std::printf("| start-up to first painted window (%s): bare / one label / skeleton / panel | "
                "%.1f / %.1f / %.1f / %.1f ms | | |\n",
                where, bare.time(), text.time(), skeleton.time(), panel.time());
    const double timeToSkeleton = panel.time() / skeleton.time();
    const double timeToBare = panel.time() / bare.time();
    std::printf("| start-up (%s), panel against the skeleton | %.2fx | <= %.2fx | %s |\n", where,
                timeToSkeleton, kSkeletonTimeGoal, verdict(timeToSkeleton <= kSkeletonTimeGoal));
    std::printf("| start-up (%s), panel against the bare window (one label) | %.2fx (%.2fx) | "
                "<= %.2fx | %s |\n",
                where, timeToBare, panel.time() / text.time(), kBareTimeGoal,
                verdict(timeToBare <= kBareTimeGoal));
    std::printf("| peak memory at first window (%s): bare / one label / skeleton / panel | %.1f / "
                "%.1f / %.1f / %.1f MiB | | |\n",
                where, bare.memory(), text.memory(), skeleton.memory(), panel.memory());
    const double memoryToSkeleton = panel.memory() / skeleton.memory();
    const double memoryToBare = panel.memory() / bare.memory();
    std::printf("| peak memory (%s), panel against the skeleton | %.2fx | <= %.2fx | %s |\n", where,
                memoryToSkeleton, kSkeletonMemoryGoal,
                verdict(memoryToSkeleton <= kSkeletonMemoryGoal));
    std::printf("| peak memory (%s), panel against the bare window (one label) | %.2fx (%.2fx) | "
                "<= %.2fx | %s |\n",
                where, memoryToBare, panel.memory() / text.memory(), kBareMemoryGoal,
                verdict(memoryToBare <= kBareMemoryGoal));
    std::printf(
        "| peak memory at first window (%s): the bare window with a TCP socket and a serial "
        "port (the libraries they load) / panel | %.1f / %.1f MiB, panel %.2fx | | |\n",
        where, links.memory(), panel.memory(), panel.memory() / links.memory());
    return 0;
}
