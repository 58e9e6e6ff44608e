#include "files.h"

#include "core/filewriter.h"

#include <QDir>
#include <QUuid>

#include <windows.h>

namespace testsupport {

// The system's own sentences, which differ between Windows versions and Wine.
QString diskFullReason()
{
    return systemErrorText(ERROR_DISK_FULL);
}

QString noSuchFolderReason()
{
    return systemErrorText(ERROR_PATH_NOT_FOUND);
}

QString folderInTheWayReason()
{
    return systemErrorText(ERROR_ACCESS_DENIED);
}

QString readOnlyDiskReason()
{
    return systemErrorText(ERROR_WRITE_PROTECT);
}

bool makeSymbolicLink(const QString &target, const QString &path)
{
    // QFile::link makes a shortcut here, which is only a file; a symbolic link is what could be
    // followed.
    return ::CreateSymbolicLinkW(QDir::toNativeSeparators(path).toStdWString().c_str(),
                                 QDir::toNativeSeparators(target).toStdWString().c_str(),
                                 SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) != 0;
}

QString heldFileReason()
{
    return systemErrorText(ERROR_SHARING_VIOLATION);
}

HeldFile::HeldFile(const QString &path, Sharing sharing)
{
    QStringList arguments{QDir::toNativeSeparators(path)};
    if (sharing != Sharing::None) {
        arguments.append(sharing == Sharing::All ? QStringLiteral("rwd") : QStringLiteral("rw"));
    }
    m_holder.start(QStringLiteral(HOLDFILE_PROGRAM), arguments);
    // It says "held" once it has the file; an end before that comes with its reason.
    while (m_holder.waitForReadyRead(10000)) {
        if (m_holder.canReadLine()) {
            m_held = m_holder.readLine().trimmed() == "held";
            break;
        }
    }
    if (!m_held) {
        m_whyNot = QStringLiteral("holdfile did not hold %1: %2")
                       .arg(path, QString::fromLocal8Bit(m_holder.readAllStandardError()));
    }
}

void HeldFile::release()
{
    if (m_holder.state() != QProcess::NotRunning) {
        m_holder.closeWriteChannel();
        m_holder.waitForFinished(10000);
    }
    m_held = false;
}

TestDisk::TestDisk(const QString &, Kind kind)
{
    const char *variable = kind == Kind::Small ? "RTR_TEST_SMALL_DRIVE" : "RTR_TEST_READONLY_DRIVE";
    const QString drive = qEnvironmentVariable(variable);
    if (drive.isEmpty()) {
        m_whyNot =
            QStringLiteral("no %1 drive: %2 names none")
                .arg(kind == Kind::Small ? QStringLiteral("small") : QStringLiteral("read-only"),
                     QString::fromLatin1(variable));
        return;
    }
    const QDir root(drive + u'/');
    if (kind == Kind::ReadOnly) {
        // Nothing can be made there, so the drive's own (empty) root is the folder.
        m_path = root.absolutePath();
        return;
    }
    // A folder of its own on the shared drive, so each test starts on an empty disk.
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (root.mkdir(name)) {
        m_path = root.absoluteFilePath(name);
        m_mounted = true;
    } else {
        m_whyNot = QStringLiteral("cannot make a folder on %1").arg(drive);
    }
}

TestDisk::~TestDisk()
{
    if (m_mounted) {
        QDir(m_path).removeRecursively();
    }
}

} // namespace testsupport
