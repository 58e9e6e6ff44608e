#include "core/filewriter.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr int kNameTries = 100;
constexpr mode_t kNewFileMode = 0666; // less the umask, as for any new file

// A new file beside path, open for writing, that nobody else has; -1 with errno on failure.
int createSibling(const QString &path, QString *name)
{
    for (int tries = 0; tries < kNameTries; ++tries) {
        *name = temporarySibling(path);
        const int fd = ::open(QFile::encodeName(*name).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

int descriptor(qintptr handle)
{
    return static_cast<int>(handle);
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
    if (::fdatasync(descriptor(m_handle)) != 0) {
        return failed(errno, error);
    }
    return true;
}

bool AtomicFile::commit(QString *error)
{
    if (::fsync(descriptor(m_handle)) != 0) {
        return failed(errno, error);
    }
    const int fd = descriptor(std::exchange(m_handle, kNoHandle));
    if (::close(fd) != 0) {
        return failed(errno, error);
    }
    // rename replaces a link at path itself, never what it points to.
    if (::rename(QFile::encodeName(m_temporary).constData(),
                 QFile::encodeName(m_target).constData()) != 0) {
        return failed(errno, error);
    }
    m_temporary.clear();
    return true;
}

void AtomicFile::cancel()
{
    if (m_handle != kNoHandle) {
        ::close(descriptor(std::exchange(m_handle, kNoHandle)));
    }
    if (!m_temporary.isEmpty()) {
        ::unlink(QFile::encodeName(m_temporary).constData());
        m_temporary.clear();
    }
}

bool AtomicFile::failed(int code, QString *error)
{
    *error = systemErrorText(code);
    cancel();
    return false;
}

QString systemErrorText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

bool canCreateFilesIn(const QString &folder)
{
    // access() asks the system itself, so a read-only mount counts even for root.
    return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}
