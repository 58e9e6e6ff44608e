#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <optional>

#include <sys/mount.h>

namespace testsupport {

// The whole content of a file, or an empty optional when there is no such file.
inline std::optional<QByteArray> fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return file.readAll();
}

// Writes a whole file; false when it cannot be written.
inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

// A mount a test makes over a folder, undone when it goes; mounted() is false where the run may
// not mount (not root, or in a container without the right).
class ScopedMount
{
public:
    enum class Kind {
        SmallDisk, // a 64 KiB tmpfs, to fill
        ReadOnly,  // the folder itself, bound read-only: not even root may write it
    };
    ScopedMount(const QString &path, Kind kind) : m_path(QFile::encodeName(path))
    {
        const char *at = m_path.constData();
        if (kind == Kind::SmallDisk) {
            m_mounted = ::mount("tmpfs", at, "tmpfs", 0, "size=64k") == 0;
            return;
        }
        m_mounted = ::mount(at, at, nullptr, MS_BIND, nullptr) == 0;
        if (m_mounted &&
            ::mount(nullptr, at, nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
            ::umount(at);
            m_mounted = false;
        }
    }
    ScopedMount(const ScopedMount &) = delete;
    ScopedMount &operator=(const ScopedMount &) = delete;
    ~ScopedMount()
    {
        if (m_mounted) {
            ::umount(m_path.constData());
        }
    }
    bool mounted() const { return m_mounted; }

private:
    QByteArray m_path;
    bool m_mounted = false;
};

} // namespace testsupport
