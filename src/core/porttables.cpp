/*
 * Keeps the entries of all routers in two flat arrays, one for inputs and one for outputs, indexed
 * by the same slot. Every access checks its bounds first; a write access then makes the arrays if
 * need be, while a const one leaves them unmade. resetRouterTables() fills a router's entries
 * through these same accessors.
 */
#include "core/porttables.h"

namespace {

constexpr int kRouters = kLastRouter - kFirstRouter + 1;
const QByteArray kDefaultIcon = QByteArrayLiteral("1.ICO");

} // namespace

PortTables::Storage &PortTables::storage()
{
    if (!m_storage) {
        const auto entries = static_cast<size_t>(kRouters) * kEntriesPerRouter;
        m_storage = std::make_unique<Storage>(
            Storage{std::vector<InputEntry>(entries), std::vector<OutputEntry>(entries)});
    }
    return *m_storage;
}

bool PortTables::inBounds(int router, int entry)
{
    return router >= kFirstRouter && router <= kLastRouter && entry >= 0 && entry <= kLastEntry;
}

size_t PortTables::slot(int router, int entry)
{
    // Routers lie one after another, 1025 entries each: router 2, entry 5 is slot 2 * 1025 + 5 =
    // 2055.
    return static_cast<size_t>(router - kFirstRouter) * kEntriesPerRouter +
           static_cast<size_t>(entry);
}

InputEntry *PortTables::inputEntry(int router, int entry)
{
    // The bounds come first, so a refused index does not make the storage.
    return inBounds(router, entry) ? &storage().inputs[slot(router, entry)] : nullptr;
}

const InputEntry *PortTables::inputEntry(int router, int entry) const
{
    // Shared by every read before the storage exists. A pointer to it does not show entries
    // written later, so ask again after a write.
    static const InputEntry kEmpty;
    if (!inBounds(router, entry)) {
        return nullptr;
    }
    return m_storage ? &m_storage->inputs[slot(router, entry)] : &kEmpty;
}

OutputEntry *PortTables::outputEntry(int router, int entry)
{
    return inBounds(router, entry) ? &storage().outputs[slot(router, entry)] : nullptr;
}

const OutputEntry *PortTables::outputEntry(int router, int entry) const
{
    static const OutputEntry kEmpty;
    if (!inBounds(router, entry)) {
        return nullptr;
    }
    return m_storage ? &m_storage->outputs[slot(router, entry)] : &kEmpty;
}

bool resetRouterTables(PortTables &portTables, int router)
{
    // Tests the router once; the loop's entries are all in range, so its pointers need no check.
    if (!portTables.inputEntry(router, kFirstEntry)) {
        return false;
    }
    for (int n = kFirstEntry; n <= kLastEntry; ++n) {
        const QByteArray number = QByteArray::number(n);
        InputEntry &input = *portTables.inputEntry(router, n);
        input.assigned = false;
        input.iconFile = kDefaultIcon;
        input.name = "Input " + number;
        input.physical = static_cast<qint16>(n);
        input.shortName = "IN" + number;
        // Differs from an untouched entry, whose levels are all false.
        input.levels.fill(true);

        OutputEntry &output = *portTables.outputEntry(router, n);
        output.assigned = false;
        output.iconFile = kDefaultIcon;
        output.name = "Output " + number;
        output.physical = static_cast<qint16>(n);
        output.shortName = "OUT" + number;
    }
    return true;
}
