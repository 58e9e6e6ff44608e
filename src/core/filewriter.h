#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// A file replaced whole: written to a new file in the same folder, which commit() renames over
// path, so a failure leaves what was at path untouched and never a half-written file. Whatever
// stands at path is replaced, a symbolic link included: the write never goes through a link to
// its target. Failures give the system's reason ("No space left on device").
class AtomicFile
{
public:
    AtomicFile() = default;
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;
    // An unfinished file is removed.
    ~AtomicFile() { cancel(); }

    bool open(const QString &path, QString *error);
    // Appends; each write is on the disk before it returns, so a large file written in slices
    // leaves little for commit() to wait for.
    bool write(QByteArrayView data, QString *error);
    bool commit(QString *error);
    void cancel();
    bool isOpen() const { return m_fd >= 0; }

private:
    bool failed(int code, QString *error);

    int m_fd = -1;
    QByteArray m_target;
    QByteArray m_temporary;
};

// The whole file in one go.
bool writeFileAtomically(const QString &path, QByteArrayView data, QString *error);
