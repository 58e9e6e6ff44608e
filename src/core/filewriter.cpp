#include "core/filewriter.h"

#include <QFile>
#include <QRandomGenerator>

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
int createSibling(const QByteArray &path, QByteArray *name)
{
    for (int tries = 0; tries < kNameTries; ++tries) {
        *name =
            path + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
        const int fd = ::open(name->constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

} // namespace

bool AtomicFile::open(const QString &path, QString *error)
{
    cancel();
    m_target = QFile::encodeName(path);
    m_fd = createSibling(m_target, &m_temporary);
    if (m_fd < 0) {
        m_temporary.clear(); // not ours
        return failed(errno, error);
    }
    // A file that is replaced keeps its permissions.
    struct stat old
    {
    };
    if (::lstat(m_target.constData(), &old) == 0 && S_ISREG(old.st_mode)) {
        ::fchmod(m_fd, old.st_mode & 07777);
    }
    return true;
}

bool AtomicFile::write(QByteArrayView data, QString *error)
{
    const char *at = data.data();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t wrote = ::write(m_fd, at, size_t(left));
        if (wrote < 0) {
            if (errno == EINTR) {
                continue;
            }
            return failed(errno, error);
        }
        at += wrote;
        left -= wrote;
    }
    if (::fdatasync(m_fd) != 0) {
        return failed(errno, error);
    }
    return true;
}

bool AtomicFile::commit(QString *error)
{
    if (::fsync(m_fd) != 0) {
        return failed(errno, error);
    }
    const int fd = std::exchange(m_fd, -1);
    if (::close(fd) != 0) {
        return failed(errno, error);
    }
    // rename replaces a link at path itself, never what it points to.
    if (::rename(m_temporary.constData(), m_target.constData()) != 0) {
        return failed(errno, error);
    }
    m_temporary.clear();
    return true;
}

void AtomicFile::cancel()
{
    if (m_fd >= 0) {
        ::close(std::exchange(m_fd, -1));
    }
    if (!m_temporary.isEmpty()) {
        ::unlink(m_temporary.constData());
        m_temporary.clear();
    }
}

bool AtomicFile::failed(int code, QString *error)
{
    *error = QString::fromLocal8Bit(std::strerror(code));
    cancel();
    return false;
}

bool writeFileAtomically(const QString &path, QByteArrayView data, QString *error)
{
    AtomicFile file;
    return file.open(path, error) && file.write(data, error) && file.commit(error);
}
