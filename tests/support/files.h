#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>

#include <optional>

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

// A folder on a disk that a test cannot write all it wants to: a small one (64 KiB, to fill) or
// a read-only one (not even root may write it). On POSIX a mount over a folder the test made,
// undone when it goes; on Windows a drive that the test script maps to such a mount (named by
// RTR_TEST_SMALL_DRIVE and RTR_TEST_READONLY_DRIVE), since a Windows program cannot mount one.
// isReady() is false where the run cannot have one; whyNot() then says why.
class TestDisk
{
public:
    enum class Kind { Small, ReadOnly };
    // folder: an empty folder of the test's to mount over, where the system mounts over folders.
    TestDisk(const QString &folder, Kind kind);
    TestDisk(const TestDisk &) = delete;
    TestDisk &operator=(const TestDisk &) = delete;
    ~TestDisk();
    bool isReady() const { return !m_path.isEmpty(); }
    QString whyNot() const { return m_whyNot; }
    // The empty folder on that disk.
    QString path() const { return m_path; }

private:
    QString m_path;
    QString m_whyNot;
    bool m_mounted = false;
};

// What the system says, in its own language, when a disk is full, when the folder of a path does
// not exist, when a folder stands where a file is written, and when a disk is read-only. Asked at
// each call: the language is set when the application starts.
QString diskFullReason();
QString noSuchFolderReason();
QString folderInTheWayReason();
QString readOnlyDiskReason();

// Makes path a symbolic link to target; false where this system or user may not.
bool makeSymbolicLink(const QString &target, const QString &path);

// Another program that holds a file open, until release() or its own end: with no sharing, as a
// spreadsheet holds the file it has open, sharing read and write, as a tail follows a log, or
// sharing read, write and delete, as many viewers and indexers do. Only Windows has such a hold;
// isHeld() is false elsewhere, and whyNot() says why.
class HeldFile
{
public:
    enum class Sharing { None, ReadWrite, All };
    explicit HeldFile(const QString &path, Sharing sharing = Sharing::None);
    HeldFile(const HeldFile &) = delete;
    HeldFile &operator=(const HeldFile &) = delete;
    ~HeldFile() { release(); }
    bool isHeld() const { return m_held; }
    QString whyNot() const { return m_whyNot; }
    // Lets go of the file; returns once the program has ended.
    void release();

private:
    QProcess m_holder;
    bool m_held = false;
    QString m_whyNot;
};

// What the system says, in its own language, when a file cannot be replaced because another
// program holds it.
QString heldFileReason();

} // namespace testsupport
