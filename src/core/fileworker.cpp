#include "core/fileworker.h"

#include "core/filewriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// A folder that cannot be made is not reported here: the write into it fails and says why.
void makeFolderOf(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
}

FileWorkResult writeNamesFileNow(const QString &path, NamesFileSource &source,
                                 const std::atomic_bool &cancelled)
{
    FileWorkResult result;
    result.path = path;
    if (!source.hasFile()) {
        return result;
    }
    makeFolderOf(path);
    AtomicFile file;
    QString why;
    bool written = file.open(path, &why);
    while (written && !source.atEnd() && !cancelled) {
        written = file.write(source.take(FileWorker::kSlice), &why);
    }
    result.lines = source.lines();
    // Given up: the unfinished file goes with `file`, and nobody waits for the result.
    if (!cancelled && (!written || !file.commit(&why))) {
        result.error = why;
    }
    return result;
}

FileWorkResult removeFileNow(const QString &path)
{
    FileWorkResult result;
    result.path = path;
    if (!QFile::remove(path)) {
        const QFileInfo left(path);
        result.left = left.isDir()    ? PathEntry::Folder
                      : left.exists() ? PathEntry::File
                                      : PathEntry::Nothing;
    }
    return result;
}

} // namespace

FileWorkResult writeEachFile(const std::vector<FileToWrite> &files)
{
    for (const FileToWrite &file : files) {
        QString why;
        if (file.contents) {
            makeFolderOf(file.path);
        }
        if (!file.contents || !writeFileAtomically(file.path, *file.contents, &why)) {
            FileWorkResult failure;
            failure.path = file.path;
            failure.error = why;
            return failure;
        }
    }
    return {};
}

FileWorker::FileWorker(QObject *parent) : QObject(parent)
{
    m_thread.setObjectName(QStringLiteral("file writer"));
    m_runner.moveToThread(&m_thread);
    m_thread.start();
}

FileWorker::~FileWorker()
{
    // Queued behind all earlier work, so the thread ends only once that is done.
    QThread *const thread = &m_thread;
    QMetaObject::invokeMethod(
        &m_runner, [thread] { thread->quit(); }, Qt::QueuedConnection);
    m_thread.wait();
}

FileWorker::Ticket FileWorker::post(std::function<FileWorkResult()> work)
{
    const Ticket ticket = ++m_lastTicket;
    QMetaObject::invokeMethod(
        &m_runner, [this, ticket, work = std::move(work)] { Q_EMIT finished(ticket, work()); },
        Qt::QueuedConnection);
    return ticket;
}

FileWorker::Ticket FileWorker::writeNamesFile(const QString &path,
                                              std::shared_ptr<NamesFileSource> source,
                                              CancelFlag cancelled)
{
    return post([path, source = std::move(source), cancelled = std::move(cancelled)] {
        return writeNamesFileNow(path, *source, *cancelled);
    });
}

FileWorker::Ticket FileWorker::writeFiles(std::vector<FileToWrite> files)
{
    return post([files = std::move(files)] { return writeEachFile(files); });
}

FileWorker::Ticket FileWorker::removeFile(const QString &path)
{
    return post([path] { return removeFileNow(path); });
}
