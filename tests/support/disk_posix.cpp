/*
 * Provides the Linux side of the test helpers: expected error texts, symbolic links and disks that
 * are small or read-only. The texts come from systemErrorText() with the matching errno value.
 * TestDisk mounts over the folder it is given and unmounts it when destroyed; if the mount is
 * refused, it keeps a reason instead of a path.
 */
#include "files.h"

#include "core/filewriter.h"

#include <cerrno>

#include <sys/mount.h>

namespace testsupport {

QString diskFullReason()
{
    return systemErrorText(ENOSPC);
}

QString noSuchFolderReason()
{
    return systemErrorText(ENOENT);
}

QString folderInTheWayReason()
{
    return systemErrorText(EISDIR);
}

QString readOnlyDiskReason()
{
    return systemErrorText(EROFS);
}

bool makeSymbolicLink(const QString &target, const QString &path)
{
    return QFile::link(target, path);
}

// A rename here replaces a file whoever holds it open, so no file is ever held as on Windows.
QString heldFileReason()
{
    return systemErrorText(EBUSY);
}

HeldFile::HeldFile(const QString &, Sharing)
    : m_whyNot(QStringLiteral("only Windows keeps a file that another program holds open from "
                              "being replaced"))
{}

void HeldFile::release() {}

TestDisk::TestDisk(const QString &folder, Kind kind)
{
    const QByteArray at = QFile::encodeName(folder);
    if (kind == Kind::Small) {
        // A 64 KiB tmpfs fills up after very little writing, and it hides whatever the folder held
        // until it is unmounted.
        m_mounted = ::mount("tmpfs", at.constData(), "tmpfs", 0, "size=64k") == 0;
    } else if (::mount(at.constData(), at.constData(), nullptr, MS_BIND, nullptr) == 0) {
        // Linux ignores the read-only flag when a bind mount is first made, so it takes this
        // second, remounting call.
        m_mounted = ::mount(nullptr, at.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY,
                            nullptr) == 0;
        // The destructor unmounts only when m_mounted is set, so a bind whose remount failed has
        // to be undone here.
        if (!m_mounted) {
            ::umount(at.constData());
        }
    }
    if (m_mounted) {
        m_path = folder;
    } else {
        m_whyNot = kind == Kind::Small ? QStringLiteral("this run may not mount a small tmpfs")
                                       : QStringLiteral("this run may not make a read-only bind "
                                                        "mount");
    }
}

TestDisk::~TestDisk()
{
    if (m_mounted) {
        ::umount(QFile::encodeName(m_path).constData());
    }
}

} // namespace testsupport
