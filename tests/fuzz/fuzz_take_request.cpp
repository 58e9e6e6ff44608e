// Take requests of any bytes and length: a command is either empty (a field did not fit) or one
// well-formed take.
#include "core/commands.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView request(reinterpret_cast<const char *>(data),
                                 static_cast<qsizetype>(size));
    const QByteArray command = takeCommand(request);
    if (!command.isEmpty()) {
        if (!command.startsWith(".S") || !command.endsWith('\r') || command.count('\r') != 1 ||
            command.count(',') != 1) {
            std::abort();
        }
        for (const char ch : command.chopped(1)) {
            if (ch < 0x20 || ch > 0x7e) {
                std::abort();
            }
        }
    }
    // The same bytes as list texts always compose a 35-character request.
    std::array<bool, kLevelCount> levels{};
    for (size_t i = 0; i < levels.size() && i < size; ++i) {
        levels[i] = data[i] & 1;
    }
    const qsizetype half = request.size() / 2;
    if (composeTakeRequest(levels, request.first(half), request.sliced(half)).size() !=
        kTakeRequestLength) {
        std::abort();
    }
    return 0;
}
