#include "core/filewriter.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr int kNameTries = 100;
constexpr mode_t kNewFileMode = 0666; // less the umask, as for any new file

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A new file beside path, open for writing and locked, that nobody else has; -1 with errno on
// failure.
int createSibling(const QString &path, QString *name)
{
    for (int tries = 0; tries < kNameTries; ++tries) {
        *name = temporarySibling(path);
        const QByteArray native = QFile::encodeName(*name);
        const int fd = ::open(native.constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            return -1;
        }
        // Another writer's clean-up may have taken the new file between its creation and the
        // lock (it removes only files it could lock): still at its name once locked, it is ours.
        struct stat opened
        {
        };
        struct stat named
        {
        };
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &opened) == 0 &&
            ::lstat(native.constData(), &named) == 0 && sameFile(opened, named)) {
            return fd;
        }
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

int descriptor(qintptr handle)
{
    return static_cast<int>(handle);
}

// Makes a rename in folder last: without it a power cut can bring the old file back.
int syncFolder(const QString &folder)
{
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    waitAsStorageStalls();
    const int failed = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    // Some file systems cannot sync a folder; there is nothing more to do on those.
    return failed == EINVAL || failed == ENOTSUP ? 0 : failed;
}

} // namespace

bool AtomicFile::open(const QString &path, QString *error)
{
    cancel();
    removeLeftoverSiblings(path);
    m_target = path;
    const int fd = createSibling(m_target, &m_temporary);
    if (fd < 0) {
        m_temporary.clear(); // not ours
        return failed(errno, error);
    }
    m_handle = fd;
    // A file that is replaced keeps its permissions.
    struct stat old
    {
    };
    if (::lstat(QFile::encodeName(m_target).constData(), &old) == 0 && S_ISREG(old.st_mode)) {
        ::fchmod(fd, old.st_mode & 07777);
    }
    return true;
}

bool AtomicFile::write(QByteArrayView data, QString *error)
{
    const char *at = data.data();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t wrote = ::write(descriptor(m_handle), at, size_t(left));
        if (wrote < 0) {
            if (errno == EINTR) {
                continue;
            }
            return failed(errno, error);
        }
        at += wrote;
        left -= wrote;
    }
    return true;
}

bool AtomicFile::commit(QString *error)
{
    waitAsStorageStalls();
    if (::fsync(descriptor(m_handle)) != 0) {
        return failed(errno, error);
    }
    // Renamed while still open and locked, so that no clean-up takes it first. rename replaces a
    // link at path itself, never what it points to.
    if (::rename(QFile::encodeName(m_temporary).constData(),
                 QFile::encodeName(m_target).constData()) != 0) {
        return failed(errno, error);
    }
    m_temporary.clear();
    const int fd = descriptor(std::exchange(m_handle, kNoHandle));
    if (::close(fd) != 0) {
        return failed(errno, error);
    }
    if (const int code = syncFolder(QFileInfo(m_target).absolutePath()); code != 0) {
        return failed(code, error);
    }
    return true;
}

bool AtomicFile::replaceTarget(QString *error)
{
    // rename() replaces a file whoever holds it open, so commit() never leaves one waiting.
    *error = systemErrorText(EINVAL);
    return false;
}

bool AtomicFile::keepAs(const QString &keptPath, QString *error)
{
    // Never reached while nothing waits; a link and an unlink would keep it without replacing.
    if (::link(QFile::encodeName(m_temporary).constData(),
               QFile::encodeName(keptPath).constData()) != 0) {
        *error = systemErrorText(errno);
        m_temporary.clear();
        cancel();
        return false;
    }
    cancel();
    return true;
}

void AtomicFile::cancel()
{
    // Removed before it is closed: the lock keeps any clean-up away until then.
    if (!m_temporary.isEmpty()) {
        ::unlink(QFile::encodeName(m_temporary).constData());
        m_temporary.clear();
    }
    if (m_handle != kNoHandle) {
        ::close(descriptor(std::exchange(m_handle, kNoHandle)));
    }
}

bool AtomicFile::failed(int code, QString *error)
{
    *error = systemErrorText(code);
    cancel();
    return false;
}

bool removeUnheldFile(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // A writer holds its new file locked from creation to rename; removed under our own lock, a
    // file cannot be one that a writer has just made.
    const bool unheld = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    const bool removed = unheld && ::unlink(native.constData()) == 0;
    ::close(fd);
    return removed;
}

QString systemErrorText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

QString failedFileCallText(const QFileDevice &file)
{
    return errno != 0 ? systemErrorText(errno) : file.errorString();
}

AtOpenFilePath atOpenFilePath(const QFileDevice &file)
{
    struct stat opened
    {
    };
    struct stat named
    {
    };
    if (::stat(QFile::encodeName(file.fileName()).constData(), &named) != 0) {
        return AtOpenFilePath::Nothing;
    }
    if (S_ISDIR(named.st_mode)) {
        return AtOpenFilePath::Folder;
    }
    if (::fstat(file.handle(), &opened) != 0 || !sameFile(opened, named)) {
        return AtOpenFilePath::AnotherFile;
    }
    return AtOpenFilePath::TheFile;
}

bool canCreateFilesIn(const QString &folder)
{
    // access() asks the system itself, so a read-only mount counts even for root.
    return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}
