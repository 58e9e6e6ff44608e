/*
 * Steps the shared counter through a names run and hands out one read request per tick.
 */
#include "core/namesdownload.h"

#include "core/commands.h"

#include <utility>

void NamesDownload::start(Kind kind, int first)
{
    m_nextEntry = static_cast<qint16>(first);
    run(kind) = Run{true};
}

std::optional<QByteArray> NamesDownload::tick(Kind kind, int end)
{
    ++m_nextEntry;
    // With first 0 and end 4, five ticks request 1 to 5 and the sixth stops.
    if (m_nextEntry > end + 1) {
        run(kind).running = false;
        return std::nullopt;
    }
    return kind == Kind::Source ? readSourceRequest(m_nextEntry)
                                : readDestinationRequest(m_nextEntry);
}

bool NamesDownload::dataDropped()
{
    bool tell = false;
    for (Run &each : m_runs) {
        // No early exit: every running run is marked.
        if (each.running && once(each.dropTold)) {
            tell = true;
        }
    }
    return tell;
}
