// The session log read back: any line, and any bytes as a whole log for the replay, are read
// without a crash; a traffic line written for any bytes reads back to those bytes.
#include "core/logline.h"
#include "simulator/protocol.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    (void)parseLogLine(bytes);

    const QByteArray line =
        trafficLogLine("2026-12-25 10:00:00.000", QStringLiteral("tcp 127.0.0.1:23"),
                       LogDirection::Received, bytes);
    const std::optional<LogRecord> record = parseLogLine(line);
    if (!record || record->event != LogEvent::Received || record->bytes != bytes) {
        std::abort();
    }

    QBuffer log;
    log.setData(bytes);
    log.open(QIODevice::ReadOnly);
    QString why;
    if (std::optional<ReplayScript> script = ReplayScript::read(log, &why)) {
        (void)script->answer(QByteArray(".RS1\r"));
    } else if (why.isEmpty()) {
        std::abort(); // a refusal always says why
    }
    return 0;
}
