// The number texts the panel reads from the operator: the TCP port box and the take fields.
#include "core/numbertext.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    for (const auto exponent : {numtext::Exponent::No, numtext::Exponent::Yes}) {
        const double value = numtext::readNumberPrefix(text, exponent);
        if (std::isnan(value)) {
            std::abort();
        }
        const std::optional<qint32> port = numtext::toLong(value);
        const std::optional<qint16> field = numtext::toInteger(value);
        // Whatever fits 16 bits fits 32, with the same value.
        if (field && (!port || *port != *field)) {
            std::abort();
        }
        if (port && std::fabs(static_cast<double>(*port) - value) > 0.5) {
            std::abort();
        }
    }
    return 0;
}
