#include "links/serialline.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>

std::optional<PseudoTerminalPair> openRawPseudoTerminal(QString *why)
{
    PseudoTerminalPair pair;
    char name[256] = {};
    if (::openpty(&pair.master, &pair.slave, name, nullptr, nullptr) != 0) {
        *why = QString::fromLocal8Bit(std::strerror(errno));
        return std::nullopt;
    }
    termios raw{};
    ::tcgetattr(pair.slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(pair.slave, TCSANOW, &raw);
    ::fcntl(pair.master, F_SETFL, ::fcntl(pair.master, F_GETFL) | O_NONBLOCK);
    // Not handed to the programs a test or the simulator starts: a child holding the master
    // would keep the line up after its owner hung it up.
    for (const int fd : {pair.master, pair.slave}) {
        ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
    }
    pair.device = QString::fromLocal8Bit(name);
    return pair;
}
