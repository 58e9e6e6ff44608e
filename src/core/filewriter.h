#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QFileDevice>
#include <QString>
#include <QtGlobal>

#include <chrono>

// A file replaced whole: written to a new file in the same folder, which commit() syncs and
// renames over path (and, on POSIX, syncs the folder, so that a reported success survives a power
// cut), so a failure leaves what was at path untouched and never a half-written file. Whatever
// stands at path is replaced, a symbolic link included: the write never goes through a link to
// its target, which is why this is not QSaveFile. While it writes, the new file is held (POSIX:
// a lock on it; Windows: opened with no sharing, and renamed through that handle), so that another
// writer's clean-up leaves it alone. Failures give the system's reason ("No space left on
// device"). On Windows the replace can also wait: a program that holds the old file open with no
// sharing (a spreadsheet does), or holds it with delete sharing after it was removed (a viewer
// does; the name stays until it lets go), keeps it from being replaced until it lets go, and the
// finished new file is kept, still held, for replaceTarget() or keepAs().
// Every call blocks on the disk: the window runs them on the file worker. The POSIX and the
// Windows side live in filewriter_posix.cpp and filewriter_windows.cpp.
class AtomicFile
{
public:
    AtomicFile() = default;
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;
    // An unfinished file is removed.
    ~AtomicFile() { cancel(); }

    bool open(const QString &path, QString *error);
    bool write(QByteArrayView data, QString *error);
    // False with waitsForTarget() when another program holds the file at path: the new file is
    // finished, closed and kept beside it, and error holds the system's reason.
    bool commit(QString *error);
    bool waitsForTarget() const { return m_waiting; }
    // While waitsForTarget(): tries the replace again. False while the file at path is still held
    // (waitsForTarget() stays), or with the reason once the replace failed otherwise.
    bool replaceTarget(QString *error);
    // While waitsForTarget(): gives up the replace and lets go of the new file at keptPath, which
    // is never replaced. False, with the reason, when it cannot be renamed: the new file is then
    // let go where it was written, temporaryPath().
    bool keepAs(const QString &keptPath, QString *error);
    QString temporaryPath() const { return m_temporary; }
    void cancel();
    bool isOpen() const { return m_handle != kNoHandle; }

private:
    // A file descriptor on POSIX, a HANDLE on Windows; -1 is neither.
    static constexpr qintptr kNoHandle = -1;

    bool failed(int code, QString *error);

    qintptr m_handle = kNoHandle;
    bool m_waiting = false;
    QString m_target;
    QString m_temporary;
};

// The name of a new file beside path for AtomicFile to write: "<path>.<random>.tmp", the random
// part in base 36.
QString temporarySibling(const QString &path);

// The name for a finished file that could not replace path, beside it, saying so and when, that
// no file has yet: "Source (not saved 2026-12-25 17.40).txt", then "... 17.40 2).txt" and on.
QString notSavedSibling(const QString &path, const QDateTime &when);

// Removes what a write of path that never finished left beside it (the program was killed, the
// power failed): files named as temporarySibling() names them that no writer holds, and nothing
// else. Another panel's write of the same file, still under way, keeps its new file.
void removeLeftoverSiblings(const QString &path);

// Removes the file at path unless a writer holds it; false when it stays.
bool removeUnheldFile(const QString &path);

// Storage that stalls, for tests and benchmarks: each sync, and each hand-over of lines to the
// session log's file, first waits this long (0: none).
void setSyncDelay(std::chrono::milliseconds delay);
// Storage that stalls until it is let go, for tests that check an order rather than a time: while
// held, each sync and each hand-over waits.
void holdStorage();
void releaseStorage();
// The system sides call this before each sync, the session log before each write.
void waitAsStorageStalls();

// The system's sentence for an error code (errno on POSIX, GetLastError() on Windows), without a
// final full stop.
QString systemErrorText(int code);
// The system's sentence for what a QFile call that just failed ran into; call it before any other
// call. Qt's own text for a few POSIX codes is English whatever the system's language.
QString failedFileCallText(const QFileDevice &file);

// What stands at an open file's path now: the file itself, nothing (removed, its folder gone),
// another file (replaced, or moved away and another made there) or a folder.
enum class AtOpenFilePath { TheFile, Nothing, AnotherFile, Folder };
AtOpenFilePath atOpenFilePath(const QFileDevice &file);

// Whether new files can be made in folder now (its permissions, a read-only disk).
bool canCreateFilesIn(const QString &folder);

// The whole file in one go.
bool writeFileAtomically(const QString &path, QByteArrayView data, QString *error);
