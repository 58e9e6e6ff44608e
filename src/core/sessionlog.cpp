#include "core/sessionlog.h"

#include "core/filewriter.h"
#include "core/hexdump.h"

#include <QDateTime>
#include <QFile>
#include <QTimer>

#include <utility>

QByteArray escapedLogText(QByteArrayView bytes)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // Written through a pointer: a flood logs a megabyte of this a second.
    QByteArray text(4 * bytes.size(), Qt::Uninitialized);
    char *out = text.data();
    for (const char ch : bytes) {
        const auto code = static_cast<unsigned char>(ch);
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
    return text;
}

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

QByteArray trafficLogFields(const QString &link, LogDirection direction, QByteArrayView bytes)
{
    return link.toUtf8() + '\t' + logEventName(trafficEvent(direction)).toByteArray() + '\t' +
           escapedLogText(bytes) + '\t' + hexDump(bytes);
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

// Lives on the log's thread: every call that can wait on the disk is made here.
class SessionLogWriter : public QObject
{
public:
    explicit SessionLogWriter(const QString &path) : m_file(path) {}

    bool open(QString *why)
    {
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
            *why = failedFileCallText(m_file);
            return false;
        }
        return true;
    }
    void setBound(qint64 bytes) { m_bound = bytes; }

    // The reason the line could not be written; empty when it was.
    QString append(const QByteArray &line)
    {
        if (m_broken) {
            return {};
        }
        QString why = appendToFile(line);
        m_broken = !why.isEmpty();
        return why;
    }

private:
    QString appendToFile(const QByteArray &line)
    {
        if (m_file.size() > 0 && m_file.size() + line.size() > m_bound) {
            if (QString why = rotate(); !why.isEmpty()) {
                return why;
            }
        }
        // A short write is retried: the next one says why the disk took no more.
        for (qint64 done = 0; done < line.size();) {
            const qint64 written = m_file.write(line.constData() + done, line.size() - done);
            if (written <= 0) {
                return failedFileCallText(m_file);
            }
            done += written;
        }
        return {};
    }

    // FILE becomes FILE.1, FILE.1 FILE.2, and so on; the oldest goes.
    QString rotate()
    {
        const QString path = m_file.fileName();
        m_file.close();
        auto older = [&path](int n) { return path + u'.' + QString::number(n); };
        QFile::remove(older(SessionLog::kOlderFiles));
        for (int n = SessionLog::kOlderFiles - 1; n >= 1; --n) {
            QFile::rename(older(n), older(n + 1));
        }
        if (QFile current(path); !current.rename(older(1))) {
            return failedFileCallText(current);
        }
        QString why;
        return open(&why) ? QString() : why;
    }

    QFile m_file;
    qint64 m_bound = SessionLog::kFileBound;
    bool m_broken = false;
};

std::unique_ptr<SessionLog> SessionLog::open(const QString &path, QString *why)
{
    auto *writer = new SessionLogWriter(path);
    if (!writer->open(why)) {
        delete writer;
        return nullptr;
    }
    return std::unique_ptr<SessionLog>(new SessionLog(path, writer));
}

SessionLog::SessionLog(const QString &path, SessionLogWriter *writer)
    : m_path(path), m_writer(writer)
{
    m_thread.setObjectName(QStringLiteral("session log"));
    m_writer->moveToThread(&m_thread);
    m_thread.start();
    m_second.start();
}

SessionLog::~SessionLog()
{
    sayNotLogged();
    // Queued behind every line: the thread ends once all of them are written.
    QMetaObject::invokeMethod(
        m_writer, [this] { m_thread.quit(); }, Qt::QueuedConnection);
    m_thread.wait();
    delete m_writer;
}

void SessionLog::setFileBound(qint64 bytes)
{
    QMetaObject::invokeMethod(
        m_writer, [writer = m_writer, bytes] { writer->setBound(bytes); }, Qt::QueuedConnection);
}

void SessionLog::traffic(const QString &link, LogDirection direction, QByteArrayView bytes)
{
    const bool sent = direction == LogDirection::Sent;
    if (m_second.elapsed() >= 1000) {
        sayNotLogged();
    }
    // A line holds at least the text and three hex characters for each byte: one that cannot
    // fit this second is counted without being made.
    if (m_loggedThisSecond + 4 * bytes.size() <= kSecondBound) {
        const QByteArray line = timeText() + '\t' + trafficLogFields(link, direction, bytes) + '\n';
        if (m_loggedThisSecond + line.size() <= kSecondBound) {
            m_loggedThisSecond += line.size();
            write(line);
            return;
        }
    }
    if (m_notLoggedSent == 0 && m_notLoggedReceived == 0) {
        // Said when the second is over, even if nothing else comes.
        QTimer::singleShot(int(qMax<qint64>(1000 - m_second.elapsed(), 0)) + 1, this,
                           [this] { sayNotLogged(); });
    }
    (sent ? m_notLoggedSent : m_notLoggedReceived) += bytes.size();
    m_notLoggedLink = link;
}

void SessionLog::event(const QString &link, LogEvent event, const QString &detail)
{
    QString line = QString::fromLatin1(timeText()) + u'\t' + link + u'\t' +
                   QString::fromLatin1(logEventName(event));
    if (!detail.isEmpty()) {
        // A sentence stays one line.
        line +=
            u'\t' + QString(detail).replace(u'\n', u' ').replace(u'\r', u' ').replace(u'\t', u' ');
    }
    write(line.toUtf8() + '\n');
}

QByteArray SessionLog::timeText()
{
    // The local date and time are made once a second; the milliseconds are added to them.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now / 1000 != m_timeSecond) {
        m_timeSecond = now / 1000;
        m_timePrefix = QDateTime::fromSecsSinceEpoch(m_timeSecond)
                           .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                           .toLatin1();
    }
    const int millisecond = int(now % 1000);
    return m_timePrefix + '.' + char('0' + millisecond / 100) + char('0' + millisecond / 10 % 10) +
           char('0' + millisecond % 10);
}

void SessionLog::sayNotLogged()
{
    if (m_second.elapsed() >= 1000) {
        m_second.restart();
        m_loggedThisSecond = 0;
    }
    for (auto [count, what] : {std::pair{&m_notLoggedReceived, LogEvent::Received},
                               std::pair{&m_notLoggedSent, LogEvent::Sent}}) {
        if (*count > 0) {
            event(m_notLoggedLink, LogEvent::NotLogged,
                  QStringLiteral("%1 bytes %2, not logged")
                      .arg(QString::number(*count), QLatin1String(logEventName(what))));
            *count = 0;
        }
    }
}

void SessionLog::write(const QByteArray &line)
{
    if (m_failed) {
        return;
    }
    QMetaObject::invokeMethod(
        m_writer,
        [this, writer = m_writer, line] {
            if (const QString why = writer->append(line); !why.isEmpty()) {
                QMetaObject::invokeMethod(
                    this,
                    [this, why] {
                        if (!m_failed) {
                            m_failed = true;
                            Q_EMIT failed(why);
                        }
                    },
                    Qt::QueuedConnection);
            }
        },
        Qt::QueuedConnection);
}
