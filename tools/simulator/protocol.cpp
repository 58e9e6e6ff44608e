/*
 * Cuts incoming bytes into commands and works out the reply to each. CommandReader keeps an
 * unfinished command between calls, so pieces may be split anywhere, and hands on each command
 * with its closing CR. SimRouter answers a command from its names and its table of routes, and
 * takes a missing CR as the sign of a command that was cut for length. ReplayScript passes the
 * sent bytes of a session log through the same reader, so its recorded commands have the form of
 * live ones and can be looked up directly.
 */
#include "protocol.h"

#include "core/logline.h"

#include <cstring>
#include <utility>

namespace {

// The position of a letter is its level's index in the routes: V is 0, A is 1 and G is 7.
// Reordering them would change which level a command sets.
constexpr char kLevelLetters[] = "VABCDEFG";
const char *const kSourceKinds[] = {"Camera", "VTR", "Server", "Graphics", "Line"};
const char *const kDestinationKinds[] = {"Monitor", "Record", "Transmission", "Multiviewer"};
constexpr int kBlock = 32;

// N is deduced from the array, so adding a kind needs no other change. For five kinds, n = 37 is
// block 1, round 0, "VTR 6"; n = 160 is block 5, round 1, back at the first kind, and 32 + 0 + 1
// makes it "Camera 33".
template <size_t N> QList<QByteArray> defaultNames(const char *const (&kinds)[N])
{
    // Blocks of 32 of each kind in turn: "Camera 1" to "Camera 32", "VTR 1" to "VTR 32", ...
    QList<QByteArray> names;
    for (int n = 0; n < SimRouter::kPorts; ++n) {
        const int block = n / kBlock;
        const int round = block / static_cast<int>(N);
        names.append(QByteArray(kinds[block % N]) + ' ' +
                     QByteArray::number(round * kBlock + n % kBlock + 1));
    }
    return names;
}

// A short list changes only the first names and leaves the rest at their defaults; names beyond
// the last port are ignored.
void replaceNames(QList<QByteArray> &names, const QStringList &given)
{
    for (qsizetype n = 0; n < given.size() && n < names.size(); ++n) {
        names[n] = given[n].toLatin1();
    }
}

// toInt accepts a sign, so "+5" has to be turned away separately. Empty text and numbers that
// overflow an int fail in toInt itself.
bool readNumber(const QByteArray &text, int *value)
{
    bool ok = false;
    *value = text.toInt(&ok);
    return ok && !text.startsWith('+') && !text.startsWith('-');
}

} // namespace

SimRouter::SimRouter()
    : m_sources(defaultNames(kSourceKinds)), m_destinations(defaultNames(kDestinationKinds))
{}

void SimRouter::setSourceNames(const QStringList &names)
{
    replaceNames(m_sources, names);
}

void SimRouter::setDestinationNames(const QStringList &names)
{
    replaceNames(m_destinations, names);
}

int SimRouter::routedSource(int level, int destination) const
{
    // Levels count from 0 but destinations from 1, as answer() stores them under the number in the
    // command.
    return m_routes.at(level).at(destination);
}

QByteArray SimRouter::answer(const QByteArray &command, const CrosspointReport &crosspoint)
{
    auto error = [](const QByteArray &why) { return "ERROR " + why + "\r\n"; };
    if (!command.endsWith('\r')) {
        return error("command too long");
    }
    const QByteArray body = command.chopped(1);
    int n = 0;
    if (body.startsWith(".RS") || body.startsWith(".RD")) {
        if (!readNumber(body.mid(3), &n) || n < 1 || n > kPorts) {
            return error("no such port " + body.mid(3));
        }
        return (body[2] == 'S' ? sourceName(n) : destinationName(n)) + "\r\n";
    }
    if (body.startsWith(".S")) {
        qsizetype at = 2;
        QByteArray levels;
        // strchr also finds the zero that ends the letters, so without the test for it a NUL byte
        // would pass as a level with index 8, one past the last.
        while (at < body.size() && body[at] != '\0' && std::strchr(kLevelLetters, body[at])) {
            levels += body[at++];
        }
        // For ".SVA12,7" the levels are "VA" and the rest splits into destination 12 and source 7,
        // answered with "OK 12,7 VA".
        const QList<QByteArray> numbers = body.mid(at).split(',');
        int destination = 0;
        int source = 0;
        if (numbers.size() != 2 || !readNumber(numbers[0], &destination) ||
            !readNumber(numbers[1], &source) || destination < 1 || destination > kPorts ||
            source < 1 || source > kPorts) {
            return error("bad take " + body.mid(2));
        }
        for (const char letter : levels) {
            const int level = static_cast<int>(std::strchr(kLevelLetters, letter) - kLevelLetters);
            // Only a real change is stored and reported. Repeating a take, or a letter within one,
            // still gets the OK but no second report.
            if (m_routes[level][destination] != source) {
                m_routes[level][destination] = source;
                if (crosspoint) {
                    crosspoint(letter, destination, source);
                }
            }
        }
        return "OK " + QByteArray::number(destination) + ',' + QByteArray::number(source) + ' ' +
               levels + "\r\n";
    }
    return error("unknown command");
}

QList<QByteArray> CommandReader::feed(QByteArrayView bytes)
{
    QList<QByteArray> commands;
    while (!bytes.isEmpty()) {
        if (m_discarding) {
            // The rest of an overlong command is dropped up to and including its CR, over as many
            // calls as that takes.
            const qsizetype cr = bytes.indexOf('\r');
            if (cr < 0) {
                break;
            }
            bytes = bytes.sliced(cr + 1);
            m_discarding = false;
            continue;
        }
        if (m_pending.isEmpty()) {
            qsizetype skip = 0;
            // Line feeds and NULs are skipped only ahead of a command, so the LF of a CR LF does
            // not become the start of the next one. Inside a command they are kept.
            while (skip < bytes.size() && (bytes[skip] == '\n' || bytes[skip] == '\0')) {
                ++skip;
            }
            bytes = bytes.sliced(skip);
            if (bytes.isEmpty()) {
                break;
            }
        }
        const qsizetype cr = bytes.indexOf('\r');
        const qsizetype text = cr < 0 ? bytes.size() : cr;
        // The CR is not counted, so a command of exactly kMaxCommand bytes still passes. A longer
        // one is handed on cut to that length and without a CR. The bytes are not advanced here:
        // the discarding branch goes over them next and finds the CR if it is already among them.
        if (m_pending.size() + text > kMaxCommand) {
            commands.append(m_pending + bytes.first(kMaxCommand - m_pending.size()).toByteArray());
            m_pending.clear();
            m_discarding = true;
            continue;
        }
        const qsizetype take = cr < 0 ? bytes.size() : cr + 1;
        m_pending.append(bytes.first(take));
        bytes = bytes.sliced(take);
        if (cr >= 0) {
            commands.append(std::exchange(m_pending, QByteArray()));
        }
    }
    return commands;
}

QString describeBytes(const QByteArray &bytes)
{
    QString text;
    QString hex;
    for (const char ch : QByteArrayView(bytes).first(qMin(bytes.size(), kShownBytes))) {
        // char may be signed; without the cast, bytes from 0x80 up could turn negative and print
        // as long hex numbers.
        const auto code = static_cast<unsigned char>(ch);
        if (code == '\r') {
            text += QStringLiteral("\\r");
        } else if (code == '\n') {
            text += QStringLiteral("\\n");
        } else if (code < 0x20 || code >= 0x7f || code == '\\') {
            text += QStringLiteral("\\x%1").arg(code, 2, 16, QLatin1Char('0'));
        } else {
            text += QLatin1Char(ch);
        }
        hex += QStringLiteral("%1 ").arg(code, 2, 16, QLatin1Char('0')).toUpper();
    }
    // Both texts go in with one arg call, so a "%2" among the received bytes is not taken for a
    // place to fill.
    const QString shown = QStringLiteral("\"%1\"  %2").arg(text, hex.trimmed());
    return bytes.size() > kShownBytes
               ? shown + QStringLiteral(" ... (%1 bytes in all)").arg(bytes.size())
               : shown;
}

qsizetype ReplayScript::commandCount() const
{
    qsizetype count = 0;
    for (const QList<QByteArray> &answers : m_answers) {
        count += answers.size();
    }
    return count;
}

std::optional<ReplayScript> ReplayScript::read(QIODevice &log, QString *why)
{
    // A pipe has no size to ask for beforehand, so the running total in the loop guards that case.
    if (!log.isSequential() && log.size() > kLargestLog) {
        *why = QStringLiteral("the log is larger than %1 MiB, more than a replay takes: replay "
                              "one of its files")
                   .arg(kLargestLog / 1024 / 1024);
        return std::nullopt;
    }
    ReplayScript script;
    CommandReader reader;
    QByteArray lastCommand;
    qsizetype number = 0;
    qint64 read = 0;
    // Read until a read gives nothing: a pipe (--replay /dev/stdin) is at its end before its
    // first bytes come.
    for (QByteArray line; !(line = log.readLine()).isEmpty();) {
        read += line.size();
        ++number;
        if (read > kLargestLog) {
            *why = QStringLiteral("the log is larger than %1 MiB, more than a replay takes: "
                                  "replay one of its files")
                       .arg(kLargestLog / 1024 / 1024);
            return std::nullopt;
        }
        if (!line.endsWith('\n')) { // only the last line can end without one
            script.m_cutLastLine = !line.trimmed().isEmpty();
            break;
        }
        if (line.trimmed().isEmpty()) {
            continue;
        }
        const std::optional<LogRecord> record = parseLogLine(line);
        if (!record) {
            *why = QStringLiteral("line %1 of the log is not a line of a session log").arg(number);
            return std::nullopt;
        }
        if (record->event == LogEvent::Sent) {
            // Each sending of a command opens a new, empty answer, and bytes received later are
            // added to the answer of the latest command. If two commands go out before anything
            // comes back, the first keeps an empty answer and the second gets it all. Bytes
            // received before the first command are left out.
            for (const QByteArray &command : reader.feed(record->bytes)) {
                script.m_answers[command].append(QByteArray());
                lastCommand = command;
            }
        } else if (record->event == LogEvent::Received && !lastCommand.isEmpty()) {
            script.m_answers[lastCommand].last() += record->bytes;
        }
    }
    return script;
}

std::optional<QByteArray> ReplayScript::answer(const QByteArray &command)
{
    const auto recorded = m_answers.constFind(command);
    // The counter starts at 0 for a command not seen before. A command logged twice gives its
    // first answer, then its second, then nothing. An empty answer is still a result: it says that
    // the log recorded no reply.
    qsizetype &given = m_given[command];
    if (recorded == m_answers.constEnd() || given >= recorded->size()) {
        return std::nullopt;
    }
    return recorded->at(given++);
}
