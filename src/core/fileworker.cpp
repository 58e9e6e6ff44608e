#include "core/fileworker.h"

#include "core/filewriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <map>

// The files that wait for another program to let their old file go, and the timer that tries
// their replace again. Lives on the worker's thread and is touched only there.
class WaitingFiles : public QObject
{
public:
    explicit WaitingFiles(FileWorker *worker) : m_worker(worker), m_retry(new QTimer(this))
    {
        m_retry->setInterval(FileWorker::kRetryInterval);
        connect(m_retry, &QTimer::timeout, this, &WaitingFiles::retry);
    }

    // Takes file once its commit() left it waiting for path, with the reason it gave. A names
    // file is kept beside path when it is given up; a list file, which the tables make again, is
    // not.
    void add(const QString &path, std::unique_ptr<AtomicFile> file, const QString &reason,
             bool keepWhenGivenUp)
    {
        m_files[path] = {std::move(file), reason, keepWhenGivenUp};
        m_retry->start();
    }
    // A later write of path: its waiting file goes.
    void supersede(const QString &path) { m_files.erase(path); }
    std::vector<FileWorkResult> giveUp()
    {
        std::vector<FileWorkResult> given;
        const QDateTime now = QDateTime::currentDateTime();
        for (const auto &[path, waiting] : m_files) {
            FileWorkResult result;
            result.path = path;
            result.error = waiting.reason;
            if (waiting.keep) {
                result.kept = waiting.file->temporaryPath();
                const QString kept = notSavedSibling(path, now);
                QString why;
                if (waiting.file->keepAs(kept, &why)) {
                    result.kept = kept;
                }
            }
            given.push_back(result);
        }
        m_files.clear();
        m_retry->stop();
        return given;
    }

private:
    struct Waiting
    {
        std::unique_ptr<AtomicFile> file;
        QString reason;
        bool keep = false;
    };

    void retry()
    {
        for (auto entry = m_files.begin(); entry != m_files.end();) {
            QString why;
            AtomicFile &file = *entry->second.file;
            if (!file.replaceTarget(&why) && file.waitsForTarget()) {
                ++entry;
                continue;
            }
            Q_EMIT m_worker->waitingFileEnded(entry->first, why);
            entry = m_files.erase(entry);
        }
        if (m_files.empty()) {
            m_retry->stop();
        }
    }

    FileWorker *m_worker;
    QTimer *m_retry;
    std::map<QString, Waiting> m_files;
};

namespace {

// A folder that cannot be made is not reported here: the write into it fails and says why.
void makeFolderOf(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
}

// Commits file and puts what came of it in result: a file that waits for another program goes to
// waiting, or, with none to keep it, fails with the reason.
void commitInto(std::unique_ptr<AtomicFile> file, const QString &path, WaitingFiles *waiting,
                bool keepWhenGivenUp, FileWorkResult *result)
{
    QString why;
    if (file->commit(&why)) {
        return;
    }
    if (waiting && file->waitsForTarget()) {
        result->waiting.append(path);
        waiting->add(path, std::move(file), why, keepWhenGivenUp);
    } else {
        result->path = path;
        result->error = why;
    }
}

PathEntry standingAt(const QString &path)
{
    const QFileInfo standing(path);
    return standing.isDir()    ? PathEntry::Folder
           : standing.exists() ? PathEntry::File
                               : PathEntry::Nothing;
}

FileWorkResult writeNamesFileNow(const QString &path, NamesFileSource &source,
                                 const std::atomic_bool &cancelled, WaitingFiles &waiting)
{
    FileWorkResult result;
    result.path = path;
    // With nothing to write, the names of an earlier run that wait for the path go on waiting,
    // and the file from before stays where it is.
    if (!source.hasFile()) {
        result.left = standingAt(path);
        return result;
    }
    waiting.supersede(path);
    makeFolderOf(path);
    auto file = std::make_unique<AtomicFile>();
    QString why;
    bool written = file->open(path, &why);
    while (written && !source.atEnd() && !cancelled) {
        written = file->write(source.take(FileWorker::kSlice), &why);
    }
    // Given up: the unfinished file goes with `file`, and nobody waits for the result.
    if (cancelled) {
        return result;
    }
    if (!written) {
        result.error = why;
    } else {
        commitInto(std::move(file), path, &waiting, true, &result);
    }
    if (!result.error.isEmpty()) {
        result.left = standingAt(path);
    }
    return result;
}

FileWorkResult writeEach(const std::vector<FileToWrite> &files, WaitingFiles *waiting)
{
    FileWorkResult result;
    for (const FileToWrite &file : files) {
        if (waiting) {
            waiting->supersede(file.path);
        }
        QString why;
        auto written = std::make_unique<AtomicFile>();
        if (file.contents) {
            makeFolderOf(file.path);
        }
        if (!file.contents || !written->open(file.path, &why) ||
            !written->write(*file.contents, &why)) {
            result.path = file.path;
            result.error = why;
            return result;
        }
        commitInto(std::move(written), file.path, waiting, false, &result);
        if (!result.path.isEmpty()) {
            return result;
        }
    }
    return result;
}

// Names that wait for the path go on waiting: they are put in place, or kept beside it, later.
FileWorkResult removeFileNow(const QString &path)
{
    FileWorkResult result;
    result.path = path;
    if (!QFile::remove(path)) {
        result.left = standingAt(path);
    }
    return result;
}

} // namespace

FileWorkResult writeEachFile(const std::vector<FileToWrite> &files)
{
    return writeEach(files, nullptr);
}

FileWorker::FileWorker(QObject *parent) : QObject(parent), m_waiting(new WaitingFiles(this))
{
    m_thread.setObjectName(QStringLiteral("file writer"));
    m_waiting->moveToThread(&m_thread);
    m_thread.start();
}

FileWorker::~FileWorker()
{
    // Queued behind all earlier work, so the thread ends only once that is done. Files that still
    // wait are given up; the waiting list comes back to this thread to be deleted here.
    QThread *const thread = &m_thread;
    QThread *const home = this->thread();
    WaitingFiles *const waiting = m_waiting.get();
    QMetaObject::invokeMethod(
        waiting,
        [thread, home, waiting] {
            waiting->giveUp();
            waiting->moveToThread(home);
            thread->quit();
        },
        Qt::QueuedConnection);
    m_thread.wait();
}

FileWorker::Ticket FileWorker::post(std::function<FileWorkResult(WaitingFiles &)> work)
{
    const Ticket ticket = ++m_lastTicket;
    WaitingFiles *const waiting = m_waiting.get();
    QMetaObject::invokeMethod(
        waiting,
        [this, ticket, waiting, work = std::move(work)] {
            Q_EMIT finished(ticket, work(*waiting));
        },
        Qt::QueuedConnection);
    return ticket;
}

FileWorker::Ticket FileWorker::writeNamesFile(const QString &path,
                                              std::shared_ptr<NamesFileSource> source,
                                              CancelFlag cancelled)
{
    return post([path, source = std::move(source),
                 cancelled = std::move(cancelled)](WaitingFiles &waiting) {
        return writeNamesFileNow(path, *source, *cancelled, waiting);
    });
}

FileWorker::Ticket FileWorker::writeFiles(std::vector<FileToWrite> files)
{
    return post(
        [files = std::move(files)](WaitingFiles &waiting) { return writeEach(files, &waiting); });
}

FileWorker::Ticket FileWorker::removeFile(const QString &path)
{
    return post([path](WaitingFiles &) { return removeFileNow(path); });
}

void FileWorker::giveUpWaiting()
{
    WaitingFiles *const waiting = m_waiting.get();
    QMetaObject::invokeMethod(
        waiting, [this, waiting] { Q_EMIT waitingGivenUp(waiting->giveUp()); },
        Qt::QueuedConnection);
}
