// The duplicate scan of router 1 with every entry assigned and none duplicated, so every one of
// the 1024 x 1023 ordered pairs is tested; then the whole Make command on the window, bar included.
#include "app/frmrtr.h"
#include "app/look.h"
#include "core/validation.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// Times two jobs, keeping the fastest of repeated runs, and prints a table row for each. The scan
// works on tables filled here and is judged against a goal, while the Make command is only
// reported. A duplicate found ends the program with 1 before the window is built.
constexpr int kReps = 21;
constexpr double kScanGoalMs = 2.0;

template <typename Work> double bestMs(Work work)
{
    double best = 1e9;
    for (int rep = 0; rep < kReps; ++rep) {
        QElapsedTimer clock;
        clock.start();
        work();
        // The minimum discards runs that other load on the machine slowed down.
        best = std::min(best, static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    return best;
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
    // A hit in any of the runs stays in found, as |= never clears it.
    const double scan = bestMs([&] { found |= findFirstDuplicate(portTables).has_value(); });
    if (found) {
        std::fprintf(stderr, "the scan found a duplicate where there is none\n");
        return 1;
    }

    QTemporaryDir dir;
    frmRTR window(dir.path());
    window.show();
    // click() does nothing on a disabled button, so the controls must be enabled before timing.
    window.internals().enableRouterControls(true);
    auto *make = window.findChild<QPushButton *>(QStringLiteral("cmdMakeRTR"));
    const double makeMs = bestMs([&] { make->click(); });

    std::printf("| duplicate scan, router 1, 1024 x 1023 pairs | %.3f ms | < %.1f ms | %s |\n",
                scan, kScanGoalMs, scan < kScanGoalMs ? "ok" : "over");
    std::printf("| Make RTR Files on the window, bar included | %.2f ms | | |\n", makeMs);
    return 0;
}
