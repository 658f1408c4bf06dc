#pragma once

// A TCP listener on 127.0.0.1 that only notices whether anybody connected: the address a hostile
// document names for its DTD or entities, so a test can show that nothing went there.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace quenlark::test
{

class CanaryListener
{
public:
    CanaryListener()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_socket >= 0 && ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(m_socket, 16) == 0 &&
            ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~CanaryListener()
    {
        if (m_socket >= 0)
            ::close(m_socket);
    }
    CanaryListener(const CanaryListener&) = delete;
    CanaryListener& operator=(const CanaryListener&) = delete;

    int Port() const { return m_port; }
    std::string Url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }
    // Whether a connection waits to be accepted (the handshake is the kernel's: a client that
    // connected at all is seen, whether or not it sent anything).
    bool WasContacted() const
    {
        pollfd waiting{m_socket, POLLIN, 0};
        return ::poll(&waiting, 1, 0) > 0;
    }

private:
    int m_socket = -1;
    int m_port = -1;
};

} // namespace quenlark::test
