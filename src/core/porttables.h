#pragma once

#include "core/routersize.h"

#include <QByteArray>

#include <array>
#include <memory>
#include <vector>

// The port tables of up to nine routers: one input entry per source and one output entry per
// destination. Entry 0 of each router exists but is never used.
inline constexpr int kFirstRouter = 0;
inline constexpr int kLastRouter = 8;
inline constexpr int kFirstEntry = 1; // entry 0 is never read or written
inline constexpr int kLastEntry = kNumberCount;

struct InputEntry
{
    bool assigned = false;
    QByteArray iconFile;
    QByteArray name;
    qint16 physical = 0;
    QByteArray shortName;
    std::array<bool, kLevelCount> levels{};

    bool operator==(const InputEntry &) const = default;
};

struct OutputEntry
{
    bool assigned = false;
    QByteArray iconFile;
    QByteArray name;
    qint16 physical = 0;
    QByteArray shortName;

    bool operator==(const OutputEntry &) const = default;
};

class PortTables
{
public:
    // Null for a router outside 0 to 8 or an entry outside 0 to 1024: such an index is refused,
    // never read or written out of range.
    InputEntry *inputEntry(int router, int entry);
    const InputEntry *inputEntry(int router, int entry) const;
    OutputEntry *outputEntry(int router, int entry);
    const OutputEntry *outputEntry(int router, int entry) const;

private:
    static constexpr int kEntriesPerRouter = kLastEntry + 1;
    static bool inBounds(int router, int entry);
    static size_t slot(int router, int entry);

    struct Storage
    {
        std::vector<InputEntry> inputs;
        std::vector<OutputEntry> outputs;
    };
    // Made on the first write access: empty tables read the same as no tables, and the window
    // need not carry them until Make runs.
    Storage &storage();
    std::unique_ptr<Storage> m_storage;
};

// Sets entries 1 to 1024 of one router, in both tables, to their defaults; entry 0 and the
// other routers are left alone. Returns false for a router outside 0 to 8.
bool resetRouterTables(PortTables &portTables, int router);
