#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Header-only, and on Qt Core alone, so that the start-up benchmark's bare programs can read it
// without linking anything more.
namespace testsupport {

// A memory figure of a process's /proc status file ("VmRSS", "VmHWM"), in KiB, for a process id
// or "self"; -1 when it is not there.
inline qint64 statusKiB(const QString &process, const char *field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(process));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix)) {
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return -1;
}

} // namespace testsupport
