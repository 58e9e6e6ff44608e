// hexDump throughput on random bytes, and its growth from 1 MiB to 8 MiB (linear means ~8x).
#include "core/hexdump.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <malloc.h>

namespace {

constexpr qsizetype kMiB = 1024 * 1024;
constexpr int kReps = 7;

double bestSeconds(const QByteArray &input)
{
    double best = 1e9;
    for (int rep = 0; rep < kReps; ++rep) {
        QElapsedTimer clock;
        clock.start();
        const QByteArray dump = hexDump(input);
        const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        if (dump.size() < input.size() * 3) {
            std::abort();
        }
        best = std::min(best, seconds);
    }
    return best;
}

QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(42);
    for (char &ch : bytes) {
        ch = static_cast<char>(generator.bounded(256));
    }
    return bytes;
}

} // namespace

int main()
{
    // Keep freed blocks in the process: otherwise every repetition pays the kernel for fresh
    // zeroed pages of the 32 MiB result, which is not the dump's cost.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    const double one = bestSeconds(randomBytes(kMiB));
    const double eight = bestSeconds(randomBytes(8 * kMiB));
    const double growth = eight / one;
    std::printf("| hex dump of 1 MiB random bytes | %.0f MB/s | linear | |\n", 1.048576 / one);
    std::printf("| hex dump of 8 MiB against 1 MiB | %.2fx the time | about 8x (linear) | %s |\n",
                growth, growth < 10 ? "ok" : "over");
    return 0;
}
