#include "core/hexdump.h"

QByteArray hexDump(QByteArrayView text)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    QByteArray result;
    result.resize(text.size() * 4);
    char *out = result.data();
    for (const char ch : text) {
        const auto code = static_cast<unsigned char>(ch);
        if (code >= 16) {
            *out++ = kDigits[code >> 4];
        }
        *out++ = kDigits[code & 15];
        *out++ = ' ';
        *out++ = ' ';
    }
    result.truncate(out - result.constData());
    return result;
}
