#include "linksupport.h"

#include <QTcpSocket>
#include <QTest>

#if defined(Q_OS_WIN)
#include <winsock2.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

// Winsock is BSD sockets under other names for a few calls.
#if defined(Q_OS_WIN)
using Socket = SOCKET;
using AddressLength = int;
constexpr Socket kNoSocket = INVALID_SOCKET;
void closeSocket(Socket socket)
{
    ::closesocket(socket);
}
#else
using Socket = int;
using AddressLength = socklen_t;
constexpr Socket kNoSocket = -1;
void closeSocket(Socket socket)
{
    ::close(socket);
}
#endif

} // namespace

namespace testsupport {

SilentListener::SilentListener()
{
    // Qt Network started Winsock when it was loaded.
    const Socket listener = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listener == kNoSocket) {
        return;
    }
    m_socket = qintptr(listener);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    AddressLength length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
        ::listen(listener, 0) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        return;
    }
    // A queue of length 0 holds one connection; once it is in, nothing else gets an answer.
    m_filler = std::make_unique<QTcpSocket>();
    m_filler->connectToHost(QHostAddress::LocalHost, ntohs(address.sin_port));
    if (QTest::qWaitFor([this] { return m_filler->state() == QAbstractSocket::ConnectedState; })) {
        m_port = ntohs(address.sin_port);
    }
}

SilentListener::~SilentListener()
{
    m_filler.reset();
    if (m_socket != -1) {
        closeSocket(Socket(m_socket));
    }
}

} // namespace testsupport
