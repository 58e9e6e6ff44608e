#pragma once

#include "core/porttables.h"

#include <QString>

#include <functional>
#include <optional>

// The routers that the check and the list files cover.
inline constexpr int kFirstCheckedRouter = 1;
inline constexpr int kLastCheckedRouter = 1;
// The check reports one step per entry of each checked router.
inline constexpr int kProgressSteps =
    (kLastCheckedRouter - kFirstCheckedRouter + 1) * (kLastEntry - kFirstEntry + 1);

struct Duplicate
{
    enum class Side { Source, Destination };
    Side side;
    int router;
    int entry;
    int partner;
};

// The first pair of assigned entries that claim the same physical port (inputs also with the same
// level profile): entries e outer and i inner from 1 to 1024, the source test before the
// destination test. progress(count) is called once per outer entry, with 1 to 1024.
std::optional<Duplicate> findFirstDuplicate(const PortTables &portTables,
                                            const std::function<void(int)> &progress = {});

// The report's three lines, separated by line feeds, as the message box shows them.
QString duplicateMessage(const Duplicate &duplicate);
