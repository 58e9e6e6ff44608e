/*
 * Keeps the input and output entries of each router in two flat arrays and fills one router's
 * entries with defaults. The arrays are made on the first in-range lookup through a non-const
 * Globals; until then a const lookup answers with a shared blank entry and allocates nothing. Both
 * kinds of lookup give null for a router or entry out of range, which InitRouterTables() uses to
 * refuse a router.
 */
#include "core/globals.h"

namespace tables {
namespace {

constexpr int kRouters = kLastRouter - kFirstRouter + 1;
const QByteArray kDefaultIcon = QByteArrayLiteral("1.ICO");

} // namespace

Globals::Storage &Globals::storage()
{
    if (!m_storage) {
        const auto entries = static_cast<size_t>(kRouters) * kEntriesPerRouter;
        m_storage = std::make_unique<Storage>(
            Storage{std::vector<InputEntry>(entries), std::vector<OutputEntry>(entries)});
    }
    return *m_storage;
}

bool Globals::inBounds(int router, int entry)
{
    return router >= kFirstRouter && router <= kLastRouter && entry >= 0 && entry <= kLastEntry;
}

size_t Globals::slot(int router, int entry)
{
    // Router by router: entry 5 of the first router is slot 5, entry 5 of the next is
    // kEntriesPerRouter + 5. Callers check inBounds() first, as a router below kFirstRouter would
    // wrap to a huge index.
    return static_cast<size_t>(router - kFirstRouter) * kEntriesPerRouter +
           static_cast<size_t>(entry);
}

InputEntry *Globals::InputTable(int router, int entry)
{
    return inBounds(router, entry) ? &storage().inputs[slot(router, entry)] : nullptr;
}

const InputEntry *Globals::InputTable(int router, int entry) const
{
    static const InputEntry kEmpty;
    if (!inBounds(router, entry)) {
        return nullptr;
    }
    return m_storage ? &m_storage->inputs[slot(router, entry)] : &kEmpty;
}

OutputEntry *Globals::OutputTable(int router, int entry)
{
    return inBounds(router, entry) ? &storage().outputs[slot(router, entry)] : nullptr;
}

const OutputEntry *Globals::OutputTable(int router, int entry) const
{
    static const OutputEntry kEmpty;
    if (!inBounds(router, entry)) {
        return nullptr;
    }
    return m_storage ? &m_storage->outputs[slot(router, entry)] : &kEmpty;
}

bool InitRouterTables(Globals &globals, int router)
{
    // One entry answers for the whole router, since the bounds test judges router and entry apart;
    // the loop can then dereference unchecked.
    if (!globals.InputTable(router, kFirstEntry)) {
        return false;
    }
    for (int n = kFirstEntry; n <= kLastEntry; ++n) {
        const QByteArray number = QByteArray::number(n);
        InputEntry &input = *globals.InputTable(router, n);
        input.blnAssigned = false;
        input.strIconFile = kDefaultIcon;
        input.strName = "Input " + number;
        input.intPhysical = static_cast<qint16>(n);
        input.strShortName = "IN" + number;
        input.blnLevel.fill(true);

        OutputEntry &output = *globals.OutputTable(router, n);
        output.blnAssigned = false;
        output.strIconFile = kDefaultIcon;
        output.strName = "Output " + number;
        output.intPhysical = static_cast<qint16>(n);
        output.strShortName = "OUT" + number;
    }
    return true;
}

} // namespace tables
