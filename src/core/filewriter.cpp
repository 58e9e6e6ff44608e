#include "core/filewriter.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kNameTries = 100;
constexpr mode_t kNewFileMode = 0666; // less the umask, as for any new file

QString reason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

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

bool writeAll(int fd, QByteArrayView data)
{
    const char *at = data.data();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t wrote = ::write(fd, at, size_t(left));
        if (wrote < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        at += wrote;
        left -= wrote;
    }
    return true;
}

} // namespace

bool writeFileAtomically(const QString &path, QByteArrayView data, QString *error)
{
    const QByteArray target = QFile::encodeName(path);
    QByteArray temporary;
    const int fd = createSibling(target, &temporary);
    if (fd < 0) {
        *error = reason(errno);
        return false;
    }
    // A file that is replaced keeps its permissions.
    struct stat old
    {
    };
    if (::lstat(target.constData(), &old) == 0 && S_ISREG(old.st_mode)) {
        ::fchmod(fd, old.st_mode & 07777);
    }
    const bool written = writeAll(fd, data) && ::fsync(fd) == 0;
    const int writeError = errno;
    if (::close(fd) != 0 && written) {
        *error = reason(errno);
        ::unlink(temporary.constData());
        return false;
    }
    if (!written) {
        *error = reason(writeError);
        ::unlink(temporary.constData());
        return false;
    }
    // rename replaces a link at path itself, never what it points to.
    if (::rename(temporary.constData(), target.constData()) != 0) {
        *error = reason(errno);
        ::unlink(temporary.constData());
        return false;
    }
    return true;
}
