// Settings texts: refused with a reason, or read into values a port can take.
#include "core/serialsettings.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text =
        QString::fromLatin1(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    QString why;
    const std::optional<SerialSettings> settings = parseSerialSettings(text, &why);
    if (settings) {
        if (settings->baud <= 0 || settings->dataBits < 5 || settings->dataBits > 8) {
            std::abort();
        }
    } else if (why.isEmpty()) {
        std::abort();
    }
    if (size >= 4) {
        // The window's lists with every part picked give settings whose text reads back.
        const std::optional<SerialSettings> listed =
            listedSerialSettings({data[0] % 9, data[1] % 3, data[2] % 3, data[3] % 3}, nullptr);
        if (!listed || parseSerialSettings(serialSettingsText(*listed), nullptr) != listed) {
            std::abort();
        }
    }
    return 0;
}
