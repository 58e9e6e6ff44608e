#pragma once

#include "core/receivebuffer.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// What stands at a path.
enum class PathEntry { Nothing, File, Folder };

// What one piece of file work came to.
struct FileWorkResult
{
    // The file it was about; of several files, the one that failed.
    QString path;
    // The system's reason; empty when the work went well or was given up.
    QString error;
    // Of a removal: what still stands at the path; of a names file that was not written (nothing
    // to write, or it failed): what stands there from before.
    PathEntry left = PathEntry::Nothing;
    // The files written in full whose old file another program holds open (Windows): each is put
    // in place once that program lets it go, and waitingFileEnded() says so.
    QStringList waiting;
    // Of a names file given up while it waited: where its finished file is kept.
    QString kept;
};

// A whole file to write; no contents is a file that cannot be made (a router the tables refuse).
struct FileToWrite
{
    QString path;
    std::optional<QByteArray> contents;
};

// Writes each file in turn, here and now, making its folder first; stops at the first that fails,
// whose path the result names (no path: all were written).
FileWorkResult writeEachFile(const std::vector<FileToWrite> &files);

class WaitingFiles;

// The file writers' blocking system calls (create, write, sync, rename, remove, making the
// folder) on a thread of their own: a stalled disk or a network share that does not answer holds
// that thread, never the window. Work runs in the order it was asked for, one piece at a time;
// each piece reports back by finished(), queued to the thread that asked. It shares nothing with
// that thread but the bytes it writes (implicitly shared, never changed) and a cancel flag.
//
// A file whose old one another program holds open waits, written in full beside it, and the
// replace is tried again every kRetryInterval until it succeeds, until a later write or removal
// of the same path supersedes it (the waiting file goes), or until the files are given up.
class FileWorker : public QObject
{
    Q_OBJECT
public:
    // Bytes of a names file made and written per step; a cancel is seen between steps.
    static constexpr qsizetype kSlice = qsizetype(256) * 1024;
    static constexpr std::chrono::milliseconds kRetryInterval{500};

    explicit FileWorker(QObject *parent = nullptr);
    // Work asked for before is done first, and names files that still wait are kept as
    // giveUpWaiting() keeps them: names that came back are not lost with the window.
    ~FileWorker() override;

    using Ticket = quint64;
    using CancelFlag = std::shared_ptr<std::atomic_bool>;

    // Writes the names file of source at path (nothing when it holds no whole line), making its
    // folder first; given up, with no file, when cancelled is set before the rename.
    Ticket writeNamesFile(const QString &path, std::shared_ptr<NamesFileSource> source,
                          CancelFlag cancelled);
    // Writes each file in turn, each making its folder first; stops at the first that fails.
    Ticket writeFiles(std::vector<FileToWrite> files);
    // Removes the file at path; the result says what still stands there.
    Ticket removeFile(const QString &path);
    // Gives up the files that wait, once the work asked for before is done; waitingGivenUp()
    // names them, each with the system's reason. A names file is kept beside its path, under
    // notSavedSibling()'s name, which the result's kept says. The worker goes on taking work.
    void giveUpWaiting();

Q_SIGNALS:
    void finished(FileWorker::Ticket ticket, const FileWorkResult &result);
    // A waiting file was put in place (no error), or could not be (the system's reason).
    void waitingFileEnded(const QString &path, const QString &error);
    void waitingGivenUp(const std::vector<FileWorkResult> &given);

private:
    Ticket post(std::function<FileWorkResult(WaitingFiles &)> work);

    QThread m_thread;
    // Lives on m_thread: the work is queued to it, and it keeps the files that wait.
    std::unique_ptr<WaitingFiles> m_waiting;
    Ticket m_lastTicket = 0;
};
