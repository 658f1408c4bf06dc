#include "tests/support/LoopbackBind.h"

#include <httplib.h>

#include <sys/socket.h>

namespace quenlark::test
{

int BindLoopback(httplib::Server& server)
{
    int listener = -1;
    server.set_socket_options(
        [&listener](int socket)
        {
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

} // namespace quenlark::test
