// hexDump of any bytes reads back to the same bytes.
#include "core/hexdump.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView text(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QByteArray dump = hexDump(text);
    qsizetype at = 0;
    for (const char ch : text) {
        // Each byte's code is closed by two spaces, the last one's too, so a missing separator is
        // a failure.
        const qsizetype end = dump.indexOf("  ", at);
        if (end < 0) {
            std::abort();
        }
        const QByteArray code = dump.mid(at, end - at);
        bool ok = false;
        // Bytes 0x0A and 0x1F must read "A" and "1F": upper case, no leading zero. The toInt()
        // call comes before the test of ok, which it sets.
        if (code.isEmpty() || code.size() > 2 || (code.size() == 2 && code[0] == '0') ||
            code != code.toUpper() || code.toInt(&ok, 16) != static_cast<unsigned char>(ch) ||
            !ok) {
            std::abort();
        }
        at = end + 2;
    }
    // Nothing may follow the last code, and empty input must give an empty dump.
    if (at != dump.size()) {
        std::abort();
    }
    return 0;
}
