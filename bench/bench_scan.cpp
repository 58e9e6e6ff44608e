// The duplicate scan of router 1 with every entry assigned and none duplicated, so every one of
// the 1024 x 1023 ordered pairs is tested; then the whole Make command on the window, bar included.
// Each is measured against a floor written here that does the same work in the plainest way: the
// scan against a double loop over the same table, Make against a bare window with the panel's bar
// that sets the same table to its defaults and runs the same check, the bar moved once an entry.
// The two are timed in turn, rep by rep; each figure is the best rep.
#include "app/frmrtr.h"
#include "app/look.h"
#include "core/validation.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

constexpr int kReps = 41;
constexpr double kScanGoalMs = 2.0;
constexpr double kRatioGoal = 1.2;

double msOf(const QElapsedTimer &clock)
{
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// The best time of each of two pieces of work, run in turn.
template <typename Work, typename Floor> std::pair<double, double> bestMs(Work work, Floor floor)
{
    double best = 1e9;
    double bestFloor = 1e9;
    for (int rep = 0; rep < kReps; ++rep) {
        QElapsedTimer clock;
        clock.start();
        work();
        best = std::min(best, msOf(clock));
        clock.start();
        floor();
        bestFloor = std::min(bestFloor, msOf(clock));
    }
    return {best, bestFloor};
}

// The floor's check: each entry's port (and levels) as one number, then every ordered pair
// compared; 0 when no pair matches, else the outer entry of the first that does.
int plainScan(const PortTables &tables, const std::function<void(int)> &step = {})
{
    std::array<qint32, kLastEntry + 1> sources{};
    std::array<qint32, kLastEntry + 1> destinations{};
    for (int n = kFirstEntry; n <= kLastEntry; ++n) {
        const InputEntry &input = *tables.inputEntry(1, n);
        qint32 levels = 0;
        for (int level = 0; level < kLevelCount; ++level) {
            levels |= input.levels[size_t(level)] ? 1 << level : 0;
        }
        sources[n] = input.assigned ? input.physical << kLevelCount | levels : -1;
        const OutputEntry &output = *tables.outputEntry(1, n);
        destinations[n] = output.assigned ? output.physical : -1;
    }
    for (int e = kFirstEntry; e <= kLastEntry; ++e) {
        if (step) {
            step(e);
        }
        for (int i = kFirstEntry; i <= kLastEntry; ++i) {
            if (i != e && ((sources[e] >= 0 && sources[i] == sources[e]) ||
                           (destinations[e] >= 0 && destinations[i] == destinations[e]))) {
                return e;
            }
        }
    }
    return 0;
}

const char *verdict(bool ok)
{
    return ok ? "ok" : "over";
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setStyle(kPanelStyle);
    PortTables portTables;
    resetRouterTables(portTables, 1);
    for (int n = kFirstEntry; n <= kLastEntry; ++n) {
        portTables.inputEntry(1, n)->assigned = true;
        portTables.outputEntry(1, n)->assigned = true;
    }
    bool found = false;
    const auto [scan, scanFloor] =
        bestMs([&] { found |= findFirstDuplicate(portTables).has_value(); },
               [&] { found |= plainScan(portTables) != 0; });
    if (found) {
        std::fprintf(stderr, "the scan found a duplicate where there is none\n");
        return 1;
    }

    QTemporaryDir dir;
    frmRTR window(dir.path());
    window.show();
    window.internals().enableRouterControls(true);
    auto *make = window.findChild<QPushButton *>(QStringLiteral("cmdMakeRTR"));
    const auto *panelBar = window.findChild<QProgressBar *>(QStringLiteral("progBar"));
    QWidget bare;
    QProgressBar bar(&bare);
    bar.setGeometry(panelBar->geometry());
    bar.setRange(0, kProgressSteps);
    bar.setTextVisible(false);
    bare.resize(window.size());
    bare.show();
    PortTables floorTables;
    const auto [makeMs, makeFloor] =
        bestMs([&] { make->click(); },
               [&] {
                   resetRouterTables(floorTables, 1);
                   plainScan(floorTables, [&](int e) { bar.setValue(e); });
                   bar.setValue(0);
               });

    std::printf("| duplicate scan, router 1, 1024 x 1023 pairs | %.3f ms | < %.1f ms | %s |\n",
                scan, kScanGoalMs, verdict(scan < kScanGoalMs));
    std::printf("| duplicate scan against a plain double loop over the same table (%.3f ms), best "
                "of %d each | %.2fx | <= %.1fx | %s |\n",
                scanFloor, kReps, scan / scanFloor, kRatioGoal,
                verdict(scan / scanFloor <= kRatioGoal));
    std::printf(
        "| Make RTR Files on the window, bar included, against a bare window with the same "
        "bar doing the same (%.2f ms), best of %d each | %.2f ms, %.2fx | <= %.1fx | %s |\n",
        makeFloor, kReps, makeMs, makeMs / makeFloor, kRatioGoal,
        verdict(makeMs / makeFloor <= kRatioGoal));
    return 0;
}
