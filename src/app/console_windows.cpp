#include "app/console.h"

#include <cstdio>

#include <windows.h>

namespace {

bool usable(DWORD stream)
{
    const HANDLE handle = ::GetStdHandle(stream);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           ::GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

} // namespace

bool attachToConsole()
{
    // Redirected to a file or a pipe: the streams are there already.
    if (usable(STD_OUTPUT_HANDLE) || usable(STD_ERROR_HANDLE)) {
        return true;
    }
    if (!::AttachConsole(ATTACH_PARENT_PROCESS)) {
        return false;
    }
    FILE *reopened = nullptr;
    return ::freopen_s(&reopened, "CONOUT$", "w", stdout) == 0 &&
           ::freopen_s(&reopened, "CONOUT$", "w", stderr) == 0;
}
