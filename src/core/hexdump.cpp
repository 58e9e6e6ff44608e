/*
 * Turns raw bytes into a hex dump or into readable characters, each in one pass with no state kept
 * between calls.
 */
#include "core/hexdump.h"

void appendHexDump(QByteArray &out, QByteArrayView text)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const qsizetype start = out.size();
    // Room for the longest case, two digits and two spaces a byte, cut back at the end: "A\r"
    // reserves 8 and uses 7. text must not view out's own bytes, which this may move.
    out.resize(start + text.size() * 4);
    char *end = out.data() + start;
    for (const char ch : text) {
        const auto code = static_cast<unsigned char>(ch);
        if (code >= 16) {
            *end++ = kDigits[code >> 4];
        }
        *end++ = kDigits[code & 15];
        *end++ = ' ';
        *end++ = ' ';
    }
    out.truncate(end - out.constData());
}

QByteArray hexDump(QByteArrayView text)
{
    QByteArray result;
    appendHexDump(result, text);
    return result;
}

QString trafficText(QByteArrayView bytes)
{
    // 0x80 to 0x9F; 0 where Windows-1252 defines nothing (0x81, 0x8D, 0x8F, 0x90, 0x9D).
    static constexpr char16_t kHigh[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    // Latin-1 gives each byte the code of the same number, so only 0x80 to 0x9F need the table:
    // 0x80 becomes 0x20AC, 0x81 stays.
    QString text = QString::fromLatin1(bytes);
    for (QChar &ch : text) {
        const char16_t code = ch.unicode();
        if (code >= 0x80 && code <= 0x9F && kHigh[code - 0x80] != 0) {
            ch = QChar(kHigh[code - 0x80]);
        }
    }
    return text;
}
