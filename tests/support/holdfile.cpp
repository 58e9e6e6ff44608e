// holdfile PATH [SHARING]: holds PATH open, with no sharing as a spreadsheet holds the file it has
// open, or with the sharing SHARING names (r read, w write, d delete: "rwd" as many viewers and
// indexers hold files), says "held" on standard output, and lets go when its standard input
// ends. Windows only.
#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t **argv)
{
    if (argc != 2 && argc != 3) {
        std::fputs("usage: holdfile PATH [SHARING]\n", stderr);
        return 2;
    }
    DWORD sharing = 0;
    for (const wchar_t *letter = argc == 3 ? argv[2] : L""; *letter; ++letter) {
        sharing |= *letter == L'r'   ? FILE_SHARE_READ
                   : *letter == L'w' ? FILE_SHARE_WRITE
                   : *letter == L'd' ? FILE_SHARE_DELETE
                                     : 0;
    }
    const HANDLE file = ::CreateFileW(argv[1], GENERIC_READ | GENERIC_WRITE, sharing, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "holdfile: cannot open the file: error %lu\n", ::GetLastError());
        return 1;
    }
    std::puts("held");
    std::fflush(stdout);
    char line[64];
    while (std::fgets(line, sizeof line, stdin)) {
    }
    ::CloseHandle(file);
    return 0;
}
