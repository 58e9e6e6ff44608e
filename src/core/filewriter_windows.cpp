#include "core/filewriter.h"

#include <QDir>

#include <cstring>
#include <utility>
#include <vector>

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
        // DELETE: it is renamed through this handle, so that it is never open to anyone else.
        const HANDLE file =
            ::CreateFileW(nativePath(*name).c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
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

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kOpenEntry = FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS;

// Whether another program has path open in any way: an open that shares nothing fails then. A
// file removed while a program held it with delete sharing stays until that program lets go, and
// no rename can replace it meanwhile; Windows refuses every open of it ("delete pending"), Wine
// lets it be opened as before.
bool openElsewhere(const QString &path)
{
    const HANDLE probe = ::CreateFileW(nativePath(path).c_str(), GENERIC_READ, 0, nullptr,
                                       OPEN_EXISTING, kOpenEntry, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        ::CloseHandle(probe);
        return false;
    }
    const DWORD code = ::GetLastError();
    if (code == ERROR_SHARING_VIOLATION) {
        return true;
    }
    // Delete pending: the name is still listed, yet not even its attributes can be read.
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW(nativePath(path).c_str(), &found);
    if (code != ERROR_ACCESS_DENIED || search == INVALID_HANDLE_VALUE) {
        return false;
    }
    ::FindClose(search);
    const HANDLE attributes = ::CreateFileW(nativePath(path).c_str(), FILE_READ_ATTRIBUTES,
                                            kShareAll, nullptr, OPEN_EXISTING, kOpenEntry, nullptr);
    if (attributes != INVALID_HANDLE_VALUE) {
        ::CloseHandle(attributes);
        return false;
    }
    return ::GetLastError() == ERROR_ACCESS_DENIED;
}

// Whether the replace of path failed with code because another program holds path, so that the
// refusal goes when it lets go. Windows says "Access denied" for that as for a file nobody may
// change (read-only, or its folder's access list): only a file that is open elsewhere waits.
bool heldByAnotherProgram(DWORD code, const QString &path)
{
    if (code != ERROR_ACCESS_DENIED && code != ERROR_SHARING_VIOLATION) {
        return false;
    }
    const HANDLE probe = ::CreateFileW(nativePath(path).c_str(), DELETE, kShareAll, nullptr,
                                       OPEN_EXISTING, kOpenEntry, nullptr);
    if (probe == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_SHARING_VIOLATION) {
        return true;
    }
    if (probe != INVALID_HANDLE_VALUE) {
        ::CloseHandle(probe);
    }
    return openElsewhere(path);
}

// Renames the file open as file to path, through that handle (which needs DELETE access), so that
// it is never opened by name and nobody else can take it meanwhile.
bool renameOpenFile(HANDLE file, const QString &path, bool replace)
{
    const std::wstring name = nativePath(QDir(path).absolutePath());
    const auto nameBytes = DWORD(name.size() * sizeof(wchar_t));
    // Heap memory is aligned for any type, FILE_RENAME_INFO's included.
    std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
    auto *info = reinterpret_cast<FILE_RENAME_INFO *>(buffer.data());
    info->ReplaceIfExists = replace ? TRUE : FALSE;
    info->RootDirectory = nullptr;
    info->FileNameLength = nameBytes;
    std::memcpy(info->FileName, name.data(), nameBytes);
    return ::SetFileInformationByHandle(file, FileRenameInfo, info, DWORD(buffer.size())) != 0;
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
    return replaceTarget(error);
}

bool AtomicFile::replaceTarget(QString *error)
{
    // The rename replaces a link or junction at path itself, never what it points to.
    if (!renameOpenFile(fileHandle(m_handle), m_target, true)) {
        const DWORD code = ::GetLastError();
        if (heldByAnotherProgram(code, m_target)) {
            // Still open while it waits, so that no other writer's clean-up takes it.
            m_waiting = true;
            *error = systemErrorText(ERROR_SHARING_VIOLATION);
            return false;
        }
        return failed(int(code), error);
    }
    m_waiting = false;
    m_temporary.clear();
    // In place: a failed close loses nothing.
    ::CloseHandle(fileHandle(std::exchange(m_handle, kNoHandle)));
    return true;
}

bool AtomicFile::keepAs(const QString &keptPath, QString *error)
{
    const bool renamed = renameOpenFile(fileHandle(m_handle), keptPath, false);
    if (!renamed) {
        *error = systemErrorText(int(::GetLastError()));
    }
    m_waiting = false;
    m_temporary.clear();
    ::CloseHandle(fileHandle(std::exchange(m_handle, kNoHandle)));
    return renamed;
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

AtOpenFilePath atOpenFilePath(const QFileDevice &file)
{
    // Qt opens a file without delete sharing, so while it is open nobody can remove, rename or
    // replace it: its path names it until it is closed.
    const DWORD attributes = ::GetFileAttributesW(nativePath(file.fileName()).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return AtOpenFilePath::Nothing;
    }
    return attributes & FILE_ATTRIBUTE_DIRECTORY ? AtOpenFilePath::Folder : AtOpenFilePath::TheFile;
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
