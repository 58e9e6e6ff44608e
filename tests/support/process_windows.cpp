/*
 * Measures this process and the simulator through Win32 calls, and reads the manifest embedded in
 * a program. Each simulator figure opens a handle by process id for one query and closes it before
 * returning. A failed query gives -1, or no value for the manifest. Signals and descriptor limits
 * do nothing here, which the two constants let a caller find out first.
 */
#include "linksupport.h"

#include <windows.h>
// psapi.h needs windows.h first.
#include <psapi.h>

#include <optional>

namespace testsupport {

namespace {

// The two halves form one 64-bit count, and the division drops the remainder: 156250 units give 15
// ms.
qint64 milliseconds(const FILETIME &time)
{
    // FILETIME counts 100 ns.
    return qint64((quint64(time.dwHighDateTime) << 32) | time.dwLowDateTime) / 10000;
}

std::optional<PROCESS_MEMORY_COUNTERS> memoryCounters(HANDLE process)
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!::GetProcessMemoryInfo(process, &counters, sizeof counters)) {
        return std::nullopt;
    }
    return counters;
}

} // namespace

int openDescriptorCount()
{
    DWORD handles = 0;
    // This counts handles of every kind, not only files and sockets, so a difference between two
    // calls says more than one figure.
    return ::GetProcessHandleCount(::GetCurrentProcess(), &handles) ? int(handles) : -1;
}

qint64 residentKiB()
{
    const std::optional<PROCESS_MEMORY_COUNTERS> counters = memoryCounters(::GetCurrentProcess());
    return counters ? qint64(counters->WorkingSetSize / 1024) : -1;
}

// Windows has no signals to send a console program from here.
const bool kCanSignal = false;

bool sendSignal(qint64, int)
{
    return false;
}

// Windows gives a process handles and sockets until memory runs out.
const bool SimulatorProcess::kCanLimitDescriptors = false;

void SimulatorProcess::limitDescriptors(int) {}

qint64 SimulatorProcess::cpuMilliseconds() const
{
    const HANDLE process =
        ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(m_process.processId()));
    if (!process) {
        return -1;
    }
    FILETIME created{}, exited{}, kernel{}, user{};
    // The call fills all four times, though only the last two are used.
    const bool got = ::GetProcessTimes(process, &created, &exited, &kernel, &user);
    ::CloseHandle(process);
    // Each part is cut to whole milliseconds before adding, so 0.6 ms and 0.6 ms give 0.
    return got ? milliseconds(kernel) + milliseconds(user) : -1;
}

qint64 SimulatorProcess::peakMemoryKiB() const
{
    const HANDLE process =
        ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(m_process.processId()));
    if (!process) {
        return -1;
    }
    const std::optional<PROCESS_MEMORY_COUNTERS> counters = memoryCounters(process);
    ::CloseHandle(process);
    // The peak covers the process's life up to this call, so it does not fall when memory is
    // released.
    return counters ? qint64(counters->PeakWorkingSetSize / 1024) : -1;
}

std::optional<QByteArray> applicationManifest(const QString &program)
{
    // Loaded as data, the program is only mapped for reading; none of its code runs.
    const HMODULE module = ::LoadLibraryExW(reinterpret_cast<const wchar_t *>(program.utf16()),
                                            nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) {
        return std::nullopt;
    }
    std::optional<QByteArray> manifest;
    if (HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
        if (HGLOBAL loaded = ::LoadResource(module, found)) {
            // QByteArray copies the bytes here, because the resource's memory goes away with
            // FreeLibrary().
            manifest = QByteArray(static_cast<const char *>(::LockResource(loaded)),
                                  qsizetype(::SizeofResource(module, found)));
        }
    }
    ::FreeLibrary(module);
    return manifest;
}

} // namespace testsupport
