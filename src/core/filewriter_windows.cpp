#include "core/filewriter.h"

#include <QDir>

#include <utility>

#include <windows.h>

namespace {

constexpr int kNameTries = 100;

// Windows takes paths as UTF-16 with backslashes; nothing is narrowed to a code page.
std::wstring nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

HANDLE fileHandle(qintptr handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

// A new file beside path, open for writing, that nobody else has; INVALID_HANDLE_VALUE with the
// last error set on failure. A link at the new name is not followed: CREATE_NEW refuses it.
HANDLE createSibling(const QString &path, QString *name)
{
    for (int tries = 0; tries < kNameTries; ++tries) {
        *name = temporarySibling(path);
        const HANDLE file =
            ::CreateFileW(nativePath(*name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (file != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS) {
            return file;
        }
    }
    return INVALID_HANDLE_VALUE;
}

// The system's sentences end with a full stop; the messages add their own punctuation.
QString withoutFullStop(QString reason)
{
    reason = reason.trimmed();
    if (reason.endsWith(u'.')) {
        reason.chop(1);
    }
    return reason;
}

// Whether the replace of path failed with code because another program holds path open without
// sharing its deletion. Windows says "Access denied" for that as for a file nobody may change; an
// open for deletion that shares everything fails only in the first case.
bool heldByAnotherProgram(DWORD code, const QString &path)
{
    if (code != ERROR_ACCESS_DENIED && code != ERROR_SHARING_VIOLATION) {
        return false;
    }
    const HANDLE probe = ::CreateFileW(
        nativePath(path).c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        ::CloseHandle(probe);
        return false;
    }
    return ::GetLastError() == ERROR_SHARING_VIOLATION;
}

} // namespace

QString failedFileCallText(const QFileDevice &file)
{
    // QFile's text on Windows is the system's own.
    return withoutFullStop(file.errorString());
}

QString systemErrorText(int code)
{
    wchar_t *text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, DWORD(code), 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    const QString reason = length > 0 ? QString::fromWCharArray(text, int(length))
                                      : QStringLiteral("system error %1").arg(code);
    ::LocalFree(text);
    return withoutFullStop(reason);
}

bool AtomicFile::open(const QString &path, QString *error)
{
    cancel();
    removeLeftoverSiblings(path);
    m_target = path;
    const HANDLE file = createSibling(m_target, &m_temporary);
    if (file == INVALID_HANDLE_VALUE) {
        m_temporary.clear(); // not ours
        return failed(int(::GetLastError()), error);
    }
    m_handle = reinterpret_cast<qintptr>(file);
    return true;
}

bool AtomicFile::write(QByteArrayView data, QString *error)
{
    // Bytes go out as they are: a handle has no text mode, so CR LF stays CR LF.
    const char *at = data.data();
    qsizetype left = data.size();
    while (left > 0) {
        const DWORD chunk = DWORD(std::min<qsizetype>(left, 1 << 30));
        DWORD wrote = 0;
        if (!::WriteFile(fileHandle(m_handle), at, chunk, &wrote, nullptr)) {
            return failed(int(::GetLastError()), error);
        }
        at += wrote;
        left -= wrote;
    }
    return true;
}

bool AtomicFile::commit(QString *error)
{
    waitAsStorageStalls();
    if (!::FlushFileBuffers(fileHandle(m_handle))) {
        return failed(int(::GetLastError()), error);
    }
    if (!::CloseHandle(fileHandle(std::exchange(m_handle, kNoHandle)))) {
        return failed(int(::GetLastError()), error);
    }
    return replaceTarget(error);
}

bool AtomicFile::replaceTarget(QString *error)
{
    // The move replaces a link or junction at path itself, never what it points to.
    if (!::MoveFileExW(nativePath(m_temporary).c_str(), nativePath(m_target).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD code = ::GetLastError();
        if (heldByAnotherProgram(code, m_target)) {
            // Closed while it waits, so another writer's clean-up may take it; the next try then
            // says so.
            m_waiting = true;
            *error = systemErrorText(ERROR_SHARING_VIOLATION);
            return false;
        }
        return failed(int(code), error);
    }
    m_waiting = false;
    m_temporary.clear();
    return true;
}

void AtomicFile::cancel()
{
    m_waiting = false;
    if (m_handle != kNoHandle) {
        ::CloseHandle(fileHandle(std::exchange(m_handle, kNoHandle)));
    }
    if (!m_temporary.isEmpty()) {
        ::DeleteFileW(nativePath(m_temporary).c_str());
        m_temporary.clear();
    }
}

bool AtomicFile::failed(int code, QString *error)
{
    *error = systemErrorText(code);
    cancel();
    return false;
}

bool removeUnheldFile(const QString &path)
{
    // A writer opens its new file with no sharing, so the system refuses to remove it.
    return ::DeleteFileW(nativePath(path).c_str()) != 0;
}

bool canCreateFilesIn(const QString &folder)
{
    // Windows decides by the folder's access list and the disk, which only trying tells: a probe
    // file that removes itself when closed.
    const QString probe = temporarySibling(QDir(folder).filePath(QStringLiteral(".probe")));
    const HANDLE file =
        ::CreateFileW(nativePath(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    ::CloseHandle(file);
    return true;
}
