/*
 * Turns session events into tab-separated log lines and reads such lines back. A traffic line
 * carries its bytes twice, as escaped text and as a hex dump, and parseLogLine rebuilds them from
 * the text alone through logTextBytes. One table serves event names in both directions. Tabs and
 * line ends in a link, detail or traffic byte are escaped first, so that a line can be split at
 * its tabs again; the time goes in as given.
 */
#include "core/logline.h"

#include "core/hexdump.h"

#include <QDateTime>

namespace {

// Grows the buffer once to the worst case, four characters a byte, and cuts off what stays unused.
// The bytes 41 0D 80 make room for twelve characters and use seven: A, \r and \x80. What text held
// before stays in front.
void appendEscapedLogText(QByteArray &text, QByteArrayView bytes)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // Written through a pointer: a flood logs a megabyte of this a second.
    const qsizetype start = text.size();
    text.resize(start + 4 * bytes.size());
    char *out = text.data() + start;
    for (const char ch : bytes) {
        const auto code = static_cast<unsigned char>(ch);
        // Zero means no short escape; a NUL byte lands there too and becomes \x00.
        const char escape = ch == '\\'   ? '\\'
                            : ch == '\r' ? 'r'
                            : ch == '\n' ? 'n'
                            : ch == '\t' ? 't'
                                         : 0;
        if (escape) {
            *out++ = '\\';
            *out++ = escape;
        } else if (code >= 0x20 && code < 0x7F) {
            *out++ = ch;
        } else {
            *out++ = '\\';
            *out++ = 'x';
            *out++ = kDigits[code >> 4];
            *out++ = kDigits[code & 0xF];
        }
    }
    text.truncate(out - text.data());
}

} // namespace

QByteArray escapedLogText(QByteArrayView bytes)
{
    QByteArray text;
    appendEscapedLogText(text, bytes);
    return text;
}

// Refuses a raw control or non-ASCII byte, a lone backslash at the end and an unknown escape,
// since the writer makes none of them. Lower-case hex digits and \x41 for a plain A are taken all
// the same. Empty text gives an empty array, not nothing.
std::optional<QByteArray> logTextBytes(QByteArrayView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch != '\\') {
            const auto code = static_cast<unsigned char>(ch);
            if (code < 0x20 || code >= 0x7F) {
                return std::nullopt;
            }
            bytes += ch;
            continue;
        }
        if (++i == text.size()) {
            return std::nullopt;
        }
        switch (text[i]) {
        case '\\':
            bytes += '\\';
            break;
        case 'r':
            bytes += '\r';
            break;
        case 'n':
            bytes += '\n';
            break;
        case 't':
            bytes += '\t';
            break;
        case 'x': {
            const auto digit = [&text](qsizetype at) {
                // Past the end counts as no digit, so a cut-off \x4 is refused.
                const char ch = at < text.size() ? text[at] : '\0';
                return ch >= '0' && ch <= '9'   ? ch - '0'
                       : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                       : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                                                : -1;
            };
            const int high = digit(i + 1);
            const int low = digit(i + 2);
            if (high < 0 || low < 0) {
                return std::nullopt;
            }
            bytes += static_cast<char>(high * 16 + low);
            i += 2;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return bytes;
}

namespace {

// Every LogEvent needs a row, or logEventName runs into Q_UNREACHABLE. parseLogLine looks names up
// here too, so after a name is changed, lines written with the old one come back without an event.
constexpr std::pair<LogEvent, const char *> kLogEventNames[] = {
    {LogEvent::Sent, "sent"},
    {LogEvent::Received, "received"},
    {LogEvent::NotLogged, "not logged"},
    {LogEvent::LogOpened, "log opened"},
    {LogEvent::Connecting, "connecting"},
    {LogEvent::Connected, "connected"},
    {LogEvent::Closed, "closed"},
    {LogEvent::Error, "error"},
    {LogEvent::PortOpened, "port opened"},
    {LogEvent::PortClosed, "port closed"},
    {LogEvent::PortFailed, "port failed"},
    {LogEvent::DownloadStarted, "download started"},
    {LogEvent::DownloadEnded, "download ended"},
    {LogEvent::FileWritten, "file written"},
    {LogEvent::FileWaiting, "file waiting"},
    {LogEvent::FileFailed, "file failed"},
    {LogEvent::FileKept, "file kept"},
    {LogEvent::NoFile, "no file"},
    {LogEvent::Message, "message"},
};

LogEvent trafficEvent(LogDirection direction)
{
    return direction == LogDirection::Sent ? LogEvent::Sent : LogEvent::Received;
}

} // namespace

QByteArrayView logEventName(LogEvent event)
{
    for (const auto &[known, name] : kLogEventNames) {
        if (known == event) {
            return name;
        }
    }
    Q_UNREACHABLE();
    return {};
}

std::optional<LogEvent> logEventNamed(QByteArrayView name)
{
    for (const auto &[event, known] : kLogEventNames) {
        if (name == known) {
            return event;
        }
    }
    return std::nullopt;
}

namespace {

// A field of text as one line holds it: control bytes escaped, so that no field (a device path
// given on a command line, a detail) can end its line and write one of its own.
void appendFieldText(QByteArray &line, QByteArrayView text)
{
    // Bytes from 0x80 pass unchanged, which keeps UTF-8 letters whole. A backslash is not doubled,
    // so unlike escapedLogText this cannot be undone with certainty.
    for (const char ch : text) {
        const auto code = static_cast<unsigned char>(ch);
        if (code >= 0x20 && code != 0x7F) {
            line += ch;
        } else if (ch == '\n' || ch == '\r' || ch == '\t') {
            line += ch == '\n' ? "\\n" : ch == '\r' ? "\\r" : "\\t";
        } else {
            line += "\\x" + QByteArray::number(code, 16).rightJustified(2, '0').toUpper();
        }
    }
}

} // namespace

QByteArray trafficLogLine(QByteArrayView time, const QString &link, LogDirection direction,
                          QByteArrayView bytes)
{
    // Built in one buffer: a trickling router has the panel make a hundred of these a second.
    const QByteArrayView event = logEventName(trafficEvent(direction));
    QByteArray line;
    // A UTF-16 unit of the link takes at most three UTF-8 bytes; a traffic byte takes up to four
    // as \xNN and four in the hex dump; five covers the four tabs and the line feed. Escapes in
    // the link can need more, and the array then grows.
    line.reserve(time.size() + 3 * link.size() + event.size() + 8 * bytes.size() + 5);
    line += time;
    line += '\t';
    appendFieldText(line, link.toUtf8());
    line += '\t';
    line += event;
    line += '\t';
    appendEscapedLogText(line, bytes);
    line += '\t';
    appendHexDump(line, bytes);
    line += '\n';
    return line;
}

std::optional<LogRecord> parseLogLine(QByteArrayView line)
{
    if (line.endsWith('\n')) {
        line.chop(1);
    }
    if (line.endsWith('\r')) {
        line.chop(1);
    }
    const QList<QByteArray> fields = line.toByteArray().split('\t');
    if (fields.size() < 3 || fields[0].isEmpty() || fields[1].isEmpty() || fields[2].isEmpty()) {
        return std::nullopt;
    }
    LogRecord record{fields[1], logEventNamed(fields[2]), {}};
    if (record.event == LogEvent::Sent || record.event == LogEvent::Received) {
        // Only the text field is decoded; the hex dump after it is ignored. An empty field gives
        // no bytes, a missing one refuses the line.
        const std::optional<QByteArray> bytes =
            fields.size() > 3 ? logTextBytes(fields[3]) : std::nullopt;
        if (!bytes) {
            return std::nullopt;
        }
        record.bytes = *bytes;
    } else if (fields.size() > 3) {
        record.bytes = fields.mid(3).join('\t');
    }
    return record;
}

QByteArray lineTime(qint64 msecsSinceEpoch)
{
    return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
        .toLatin1();
}

QByteArray eventLine(const QByteArray &time, const QString &link, LogEvent event,
                     const QString &detail)
{
    QByteArray line = time + '\t';
    appendFieldText(line, link.toUtf8());
    line += '\t' + logEventName(event).toByteArray();
    // Without a detail the line ends after its event: three fields, the fewest parseLogLine
    // accepts.
    if (!detail.isEmpty()) {
        line += '\t';
        appendFieldText(line, detail.toUtf8());
    }
    return line + '\n';
}
