/*
 * Reads memory, CPU time and open descriptors from Linux's /proc, and uses POSIX calls for signals
 * and limits. Figures are read afresh at each call. CPU time and memory give -1 when the process's
 * file cannot be opened.
 */
#include "linksupport.h"
#include "procstatus.h"

#include <QDir>
#include <QFile>

#include <csignal>

#include <sys/resource.h>
#include <unistd.h>

namespace testsupport {

int openDescriptorCount()
{
    return static_cast<int>(QDir(QStringLiteral("/proc/self/fd"))
                                .entryList(QDir::NoDotAndDotDot | QDir::AllEntries)
                                .size());
}

qint64 residentKiB()
{
    return statusKiB(QStringLiteral("self"), "VmRSS");
}

const bool kCanSignal = true;

bool sendSignal(qint64 processId, int signal)
{
    return ::kill(pid_t(processId), signal) == 0;
}

const bool SimulatorProcess::kCanLimitDescriptors = true;

void SimulatorProcess::limitDescriptors(int count)
{
    // The modifier runs in the child before the program starts, so the test's own limit stays as
    // it was. It must be set before the process is started.
    m_process.setChildProcessModifier([count] {
        const rlimit limit{rlim_t(count), rlim_t(count)};
        ::setrlimit(RLIMIT_NOFILE, &limit);
    });
}

qint64 SimulatorProcess::cpuMilliseconds() const
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(m_process.processId()));
    if (!stat.open(QIODevice::ReadOnly)) {
        return -1;
    }
    // Fields 14 and 15, after the command name in parentheses.
    const QByteArray line = stat.readAll();
    // The name may itself hold spaces or parentheses, so the cut is at the last one. The list then
    // begins with field 3, which puts field 14 at index 11.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const qint64 ticks = fields.value(11).toLongLong() + fields.value(12).toLongLong();
    // At 100 ticks a second, 250 ticks give 2500 ms.
    return ticks * 1000 / ::sysconf(_SC_CLK_TCK);
}

qint64 SimulatorProcess::peakMemoryKiB() const
{
    return statusKiB(QString::number(m_process.processId()), "VmHWM");
}

std::optional<QByteArray> applicationManifest(const QString &)
{
    return std::nullopt;
}

} // namespace testsupport
