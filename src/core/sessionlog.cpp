#include "core/sessionlog.h"

#include "core/filewriter.h"
#include "core/version.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// How often the writer looks whether its file is still at its path.
constexpr qint64 kPathCheckMs = 1000;
// Received traffic is bounded by the calendar second, and each line's time is made from it.
constexpr qint64 kSecondMs = 1000;

} // namespace

// Carries batches from the window's thread to the writer's: a hand-over is a swap of a pointer and
// a semaphore's release, so the window never waits while the writer writes. An event loop on the
// writer's side cost more than its writes.
class SessionLogHandOver
{
public:
    struct Item
    {
        QByteArray lines;
        // A new bound for the file's size, when not negative.
        qint64 bound = -1;
        // The last item: the writer's thread ends once it has written everything before it.
        bool end = false;
        Item *next = nullptr;
    };

    SessionLogHandOver() = default;
    SessionLogHandOver(const SessionLogHandOver &) = delete;
    SessionLogHandOver &operator=(const SessionLogHandOver &) = delete;
    ~SessionLogHandOver()
    {
        for (Item *item = m_newest.exchange(nullptr); item != nullptr;) {
            delete std::exchange(item, item->next);
        }
    }

    // Any thread; never waits.
    void give(std::unique_ptr<Item> given)
    {
        Item *item = given.release();
        item->next = m_newest.load(std::memory_order_relaxed);
        while (!m_newest.compare_exchange_weak(item->next, item, std::memory_order_release,
                                               std::memory_order_relaxed)) {
        }
        m_given.release();
    }

    // Waits until something was given; everything given since the last take, oldest first.
    std::vector<std::unique_ptr<Item>> take()
    {
        Item *newest = nullptr;
        while (newest == nullptr) {
            // A release whose item an earlier take found already leaves nothing to take.
            m_given.acquire();
            newest = m_newest.exchange(nullptr, std::memory_order_acquire);
        }
        std::vector<std::unique_ptr<Item>> items;
        for (Item *item = newest; item != nullptr;) {
            items.emplace_back(std::exchange(item, item->next));
        }
        std::reverse(items.begin(), items.end());
        return items;
    }

private:
    std::atomic<Item *> m_newest{nullptr};
    QSemaphore m_given;
};

// Works on the log's thread: every call that can wait on the disk is made there. It keeps the
// file's size itself (asking the system costs two calls a line) and looks once a second whether
// the file is still at its path.
class SessionLogWriter
{
public:
    SessionLogWriter(const QString &path, std::shared_ptr<std::atomic<qint64>> queued)
        : m_file(path), m_queued(std::move(queued))
    {}

    bool open(QString *why)
    {
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
            *why = failedFileCallText(m_file);
            return false;
        }
        m_size = m_file.size();
        m_checked.start();
        return true;
    }
    void setBound(qint64 bytes) { m_bound = bytes; }

    // Appends whole lines; the reason they could not be written, empty when they were.
    QString append(const QByteArray &lines)
    {
        QString why;
        if (!m_broken) {
            waitAsStorageStalls();
            why = appendToFile(lines);
            m_broken = !why.isEmpty();
        }
        m_queued->fetch_sub(lines.size(), std::memory_order_relaxed);
        return why;
    }

private:
    QString appendToFile(const QByteArray &lines)
    {
        if (m_checked.elapsed() >= kPathCheckMs) {
            m_checked.restart();
            if (QString why = reopenIfGone(); !why.isEmpty()) {
                return why;
            }
        }
        // The lines that fit go into this file, the rest into the next.
        for (QByteArrayView rest = lines; !rest.isEmpty();) {
            qsizetype take = rest.size();
            if (m_size + take > m_bound && m_rotateAgain.hasExpired()) {
                const qint64 room = std::max<qint64>(m_bound - m_size, 0);
                take = rest.first(std::min<qint64>(room, rest.size())).lastIndexOf('\n') + 1;
                if (take == 0 && m_size > 0) {
                    if (QString why = rotate(); !why.isEmpty()) {
                        return why;
                    }
                    continue;
                }
                if (take == 0) {
                    // A line longer than the bound has a file to itself.
                    take = rest.indexOf('\n') + 1;
                    take = take > 0 ? take : rest.size();
                }
            }
            if (QString why = writeWhole(rest.first(take)); !why.isEmpty()) {
                return why;
            }
            rest = rest.sliced(take);
        }
        return {};
    }

    // A write the disk stops half-way is cut back to its last whole line, so that the log never
    // ends in half a line.
    QString writeWhole(QByteArrayView lines)
    {
        for (qint64 done = 0; done < lines.size();) {
            const qint64 written = m_file.write(lines.constData() + done, lines.size() - done);
            if (written <= 0) {
                const QString why = failedFileCallText(m_file);
                const qsizetype whole = done > 0 ? lines.lastIndexOf('\n', done - 1) + 1 : 0;
                m_file.resize(m_size + whole);
                m_size += whole;
                return why;
            }
            done += written;
        }
        m_size += lines.size();
        return {};
    }

    // A log whose file was removed or moved (its folder deleted) is made again at its path. One
    // whose path now names a folder or another file is not written on unseen into the old one:
    // it fails, as on a full disk.
    QString reopenIfGone()
    {
        switch (atOpenFilePath(m_file)) {
        case AtOpenFilePath::TheFile:
            return {};
        case AtOpenFilePath::Folder:
            return QCoreApplication::translate("SessionLog",
                                               "a folder stands at the log's path now");
        case AtOpenFilePath::AnotherFile:
            return QCoreApplication::translate(
                "SessionLog", "another file stands at the log's path now, not the log it wrote");
        case AtOpenFilePath::Nothing:
            break;
        }
        m_file.close();
        QString why;
        if (!open(&why)) {
            return why;
        }
        return writeWhole(eventLine(lineTime(QDateTime::currentMSecsSinceEpoch()),
                                    QStringLiteral("-"), LogEvent::LogOpened,
                                    QStringLiteral("again: the log was no longer at its path")));
    }

    // FILE becomes FILE.1, FILE.1 FILE.2, and so on; the oldest goes. A file that cannot be
    // renamed (another program holds it open, on Windows) grows on and is tried again later.
    QString rotate()
    {
        const QString path = m_file.fileName();
        m_file.close();
        auto older = [&path](int n) { return path + u'.' + QString::number(n); };
        QFile::remove(older(SessionLog::kOlderFiles));
        for (int n = SessionLog::kOlderFiles - 1; n >= 1; --n) {
            QFile::rename(older(n), older(n + 1));
        }
        QFile current(path);
        const bool rotated = current.rename(older(1));
        const QString held = rotated ? QString() : failedFileCallText(current);
        QString why;
        if (!open(&why)) {
            return why;
        }
        if (rotated) {
            m_rotationHeld = false;
            return {};
        }
        m_rotateAgain.setRemainingTime(SessionLog::kRotationRetry);
        if (std::exchange(m_rotationHeld, true)) {
            return {};
        }
        return writeWhole(eventLine(
            lineTime(QDateTime::currentMSecsSinceEpoch()), QStringLiteral("-"), LogEvent::Message,
            QStringLiteral("The log could not be moved to %1 (%2): it grows past its bound and is "
                           "moved as soon as it can be.")
                .arg(older(1), held)));
    }

    QFile m_file;
    std::shared_ptr<std::atomic<qint64>> m_queued;
    qint64 m_size = 0;
    qint64 m_bound = SessionLog::kFileBound;
    QElapsedTimer m_checked;
    QDeadlineTimer m_rotateAgain{0};
    bool m_rotationHeld = false;
    bool m_broken = false;
};

std::unique_ptr<SessionLog> SessionLog::open(const QString &path, QString *why)
{
    // A named pipe or a device would hold the window until something read it.
    if (const QFileInfo info(path); info.exists() && !info.isFile()) {
        *why = QStringLiteral("it is not a plain file");
        return nullptr;
    }
    auto queued = std::make_shared<std::atomic<qint64>>(0);
    auto writer = std::make_unique<SessionLogWriter>(path, queued);
    if (!writer->open(why)) {
        return nullptr;
    }
    return std::unique_ptr<SessionLog>(new SessionLog(path, std::move(writer), std::move(queued)));
}

std::unique_ptr<SessionLog> SessionLog::openNamed(const QString &path, QString *sentence)
{
    QString why;
    std::unique_ptr<SessionLog> log = open(path, &why);
    if (!log) {
        *sentence = QCoreApplication::translate("SessionLog",
                                                "The session log \"%1\" cannot be opened: %2.")
                        .arg(path, why);
    }
    return log;
}

void SessionLog::writeOpened(const QString &program, const QStringList &arguments,
                             const QString &more)
{
    QString detail = QStringLiteral("%1 %2; command line: %3")
                         .arg(program, QLatin1String(kVersionText), arguments.join(u' '));
    if (!more.isEmpty()) {
        detail += QStringLiteral("; ") + more;
    }
    writeEvent(QStringLiteral("-"), LogEvent::LogOpened, detail);
}

SessionLog::SessionLog(const QString &path, std::unique_ptr<SessionLogWriter> writer,
                       std::shared_ptr<std::atomic<qint64>> queued)
    : m_path(path), m_writer(std::move(writer)), m_toWriter(std::make_unique<SessionLogHandOver>()),
      m_thread(QThread::create([this] { writeHandedOver(); })), m_queued(std::move(queued)),
      m_handOver(new QTimer(this))
{
    m_handOver->setSingleShot(true);
    m_handOver->setTimerType(Qt::PreciseTimer);
    connect(m_handOver, &QTimer::timeout, this, &SessionLog::flush);
    m_thread->setObjectName(QStringLiteral("session log"));
    m_thread->start();
}

SessionLog::~SessionLog()
{
    close();
}

void SessionLog::writeHandedOver()
{
    for (;;) {
        for (const std::unique_ptr<SessionLogHandOver::Item> &item : m_toWriter->take()) {
            if (item->end) {
                return;
            }
            if (item->bound >= 0) {
                m_writer->setBound(item->bound);
                continue;
            }
            if (const QString why = m_writer->append(item->lines); !why.isEmpty()) {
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
        }
    }
}

void SessionLog::close()
{
    if (m_closed) {
        return;
    }
    sayNotLogged();
    // Lines the full queue turned away are told even when nothing came after them: the close
    // waits for the disk to catch up anyway.
    sayDropped();
    flush();
    m_closed = true;
    // Handed over behind every line: the thread ends once all of them are written.
    auto end = std::make_unique<SessionLogHandOver::Item>();
    end->end = true;
    m_toWriter->give(std::move(end));
    m_thread->wait();
    // A failure the writer posted back is told now, not after the program has ended.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void SessionLog::setFileBound(qint64 bytes)
{
    auto bound = std::make_unique<SessionLogHandOver::Item>();
    bound->bound = bytes;
    m_toWriter->give(std::move(bound));
}

void SessionLog::traffic(const QString &link, LogDirection direction, QByteArrayView bytes)
{
    const QByteArray time = timeText();
    // What the panel sent is always logged: the bound is for what a router floods it with.
    if (direction == LogDirection::Sent) {
        write(trafficLogLine(time, link, direction, bytes), Weight::Kept);
        return;
    }
    if (m_timeSecond != m_boundSecond) {
        sayNotLogged();
        m_boundSecond = m_timeSecond;
        m_loggedThisSecond = 0;
    }
    // A line holds at least the text and three hex characters for each byte: one that cannot
    // fit this second is counted without being made.
    if (m_loggedThisSecond + 4 * bytes.size() <= kSecondBound) {
        const QByteArray line = trafficLogLine(time, link, direction, bytes);
        if (m_loggedThisSecond + line.size() <= kSecondBound) {
            m_loggedThisSecond += line.size();
            write(line, Weight::Received);
            return;
        }
    }
    if (m_notLoggedReceived == 0) {
        // Said when the second is over, even if nothing else comes.
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        QTimer::singleShot(int(kSecondMs - now % kSecondMs) + 1, this, [this] { sayNotLogged(); });
    }
    m_notLoggedReceived += bytes.size();
    m_notLoggedLink = link;
}

qint64 SessionLog::unwritten() const
{
    return m_batch.size() + m_queued->load(std::memory_order_relaxed);
}

void SessionLog::writeEvent(const QString &link, LogEvent event, const QString &detail)
{
    write(eventLine(timeText(), link, event, detail), Weight::Kept);
}

QByteArray SessionLog::timeText()
{
    // The local date and time are made once a second; the milliseconds are added to them.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now / kSecondMs != m_timeSecond) {
        m_timeSecond = now / kSecondMs;
        m_timePrefix = lineTime(m_timeSecond * kSecondMs).chopped(4);
    }
    const int millisecond = int(now % kSecondMs);
    const char fraction[] = {'.', char('0' + millisecond / 100), char('0' + millisecond / 10 % 10),
                             char('0' + millisecond % 10)};
    QByteArray time;
    time.reserve(m_timePrefix.size() + qsizetype(sizeof fraction));
    time += m_timePrefix;
    time += QByteArrayView(fraction, sizeof fraction);
    return time;
}

void SessionLog::sayNotLogged()
{
    if (m_notLoggedReceived > 0) {
        writeEvent(m_notLoggedLink, LogEvent::NotLogged,
                   QStringLiteral("%1 bytes received, not logged").arg(m_notLoggedReceived));
        m_notLoggedReceived = 0;
    }
}

void SessionLog::sayDropped()
{
    if (m_droppedLines > 0) {
        m_batch +=
            eventLine(timeText(), QStringLiteral("-"), LogEvent::NotLogged,
                      QStringLiteral("%1 lines (%2 bytes) from %3 on, not logged: the "
                                     "log's disk was slower than the traffic; caught up")
                          .arg(QString::number(m_droppedLines), QString::number(m_droppedBytes),
                               QString::fromLatin1(m_droppedSince)));
        m_droppedLines = 0;
        m_droppedBytes = 0;
    }
}

void SessionLog::write(const QByteArray &line, Weight weight)
{
    if (m_failed || m_closed) {
        return;
    }
    // What waits for a stalled disk is bounded; received traffic gives way first.
    const qint64 waiting = m_queued->load(std::memory_order_relaxed) + m_batch.size();
    const qint64 bound = weight == Weight::Received ? kQueueBound / 2 : kQueueBound;
    if (waiting + line.size() > bound) {
        if (m_droppedLines++ == 0) {
            m_droppedSince = line.left(line.indexOf('\t'));
        }
        m_droppedBytes += line.size();
        return;
    }
    // Lines go to the writer together, kHandOver after the first: a wake of its thread and a
    // write for each chunk of a trickling router cost more than the rest of the logging. A line
    // that comes just before then hands them over at once, so that a trickle's hand-overs ride on
    // its arrivals and the timer seldom wakes the window.
    if (m_batch.isEmpty()) {
        m_batchAge.start();
        m_handOver->start(kHandOver);
    }
    sayDropped();
    m_batch += line;
    if (m_batchAge.elapsed() >= (kHandOver - kHandOverEarly).count()) {
        flush();
    }
}

void SessionLog::flush()
{
    m_handOver->stop();
    if (m_batch.isEmpty()) {
        return;
    }
    auto batch = std::make_unique<SessionLogHandOver::Item>();
    batch->lines = std::exchange(m_batch, QByteArray());
    m_queued->fetch_add(batch->lines.size(), std::memory_order_relaxed);
    m_toWriter->give(std::move(batch));
}
