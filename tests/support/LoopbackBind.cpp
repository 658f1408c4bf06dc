/*
 * Two loopback helpers for tests: one binds an httplib server and widens its listen backlog, and
 * the other asks the kernel for an unused port.
 */
#include "tests/support/LoopbackBind.h"

#include <httplib.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quenlark::test
{

int BindLoopback(httplib::Server& server)
{
    int listener = -1;
    // The hook receives the listening socket before it is bound, so SO_REUSEADDR applies and the
    // socket is kept for the later listen call.
    server.set_socket_options([&listener](int socket) {
        const int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listener = socket;
    });
    server.set_tcp_nodelay(true);
    const int port = server.bind_to_any_port("127.0.0.1");
    if (port > 0 && listener != -1)
    {
        // Listening again on a listening socket only changes its backlog.
        listen(listener, 1024);
    }
    return port;
}

int FreeLoopbackPort()
{
    const int socketId = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socketId < 0)
        return -1;
    // Binding with port zero lets the kernel pick a free port, which getsockname reads back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    int port = -1;
    if (bind(socketId, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        getsockname(socketId, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(socketId);
    return port;
}

} // namespace quenlark::test
