// The number text the panel reads from the operator: the TCP port box.
#include "core/numbertext.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const double value = readNumberPrefix(text);
    if (std::isnan(value)) {
        std::abort();
    }
    const std::optional<qint32> port = roundToInt32(value);
    if (port && std::fabs(static_cast<double>(*port) - value) > 0.5) {
        std::abort();
    }
    return 0;
}
