// Takes of any levels and numbers: one well-formed command that reads back to them.
#include "core/commands.h"

#include <QList>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // One byte for the levels and two for each of the numbers.
    if (size < 5) {
        return 0;
    }
    LevelSet levels{};
    for (int level = 0; level < kLevelCount; ++level) {
        levels[level] = (data[0] >> level) & 1;
    }
    qint16 source = 0;
    qint16 destination = 0;
    // Copied rather than read through a cast pointer, as data + 1 need not be aligned for a
    // qint16. Any bit pattern is a valid number, negatives included.
    std::memcpy(&source, data + 1, sizeof source);
    std::memcpy(&destination, data + 3, sizeof destination);
    const QByteArray command = takeCommand(levels, source, destination);
    if (!command.startsWith(".S") || !command.endsWith('\r') || command.count('\r') != 1) {
        std::abort();
    }
    // A letter for each level switched, then "<destination>,<source>".
    const QByteArray body = command.sliced(2).chopped(1);
    // The number of letters tells where the digits begin. Level byte 3, source 5 and destination
    // 12 must give two letters and then "12,5".
    const qsizetype letters = std::count(levels.begin(), levels.end(), true);
    const QList<QByteArray> numbers = body.sliced(letters).split(',');
    // Checks that each letter is a known one, not which level it stands for.
    if (!std::all_of(body.begin(), body.begin() + letters,
                     [](char ch) { return QByteArrayView("VABCDEFG").contains(ch); }) ||
        numbers.size() != 2 || numbers[0].toInt() != destination || numbers[1].toInt() != source) {
        std::abort();
    }
    return 0;
}
