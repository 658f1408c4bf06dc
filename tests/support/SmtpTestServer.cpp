#include "tests/support/SmtpTestServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <vector>

namespace quenlark::test
{

SmtpTestServer::SmtpTestServer(const std::string& greeting, const std::string& address, int port)
    : m_greeting(greeting), m_address(address)
{
    sockaddr_in bound{};
    bound.sin_family = AF_INET;
    bound.sin_port = htons(static_cast<unsigned short>(port));
    socklen_t length = sizeof bound;
    const int one = 1;
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener == -1 || inet_pton(AF_INET, address.c_str(), &bound.sin_addr) != 1 ||
        setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0 ||
        bind(m_listener, reinterpret_cast<sockaddr*>(&bound), sizeof bound) != 0 ||
        listen(m_listener, 16) != 0 ||
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&bound), &length) != 0 ||
        pipe2(m_stopPipe, O_CLOEXEC) != 0)
    {
        if (m_listener != -1)
            close(m_listener);
        throw std::runtime_error("SmtpTestServer: cannot listen on " + address);
    }
    m_port = ntohs(bound.sin_port);
    m_thread = std::thread([this] { Serve(); });
}

SmtpTestServer::~SmtpTestServer()
{
    const char stop = 1;
    (void)!write(m_stopPipe[1], &stop, 1);
    m_thread.join();
    close(m_listener);
    close(m_stopPipe[0]);
    close(m_stopPipe[1]);
}

std::string SmtpTestServer::Received() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

bool SmtpTestServer::WaitForReceived(const std::string& text, unsigned milliseconds) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds),
                              [&] { return m_received.find(text) != std::string::npos; });
}

void SmtpTestServer::Serve()
{
    // Slot 0 the stop pipe, slot 1 the listener, then the clients; clients stay open until the end.
    std::vector<pollfd> entries{{m_stopPipe[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
    while (true)
    {
        if (poll(entries.data(), entries.size(), -1) < 0)
            continue;
        if (entries[0].revents != 0)
            break;
        if ((entries[1].revents & POLLIN) != 0)
        {
            const int client = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client != -1)
            {
                ++m_connections;
                if (!m_greeting.empty())
                    send(client, m_greeting.data(), m_greeting.size(), MSG_NOSIGNAL);
                entries.push_back({client, POLLIN, 0});
            }
        }
        for (std::size_t i = 2; i < entries.size(); ++i)
        {
            if (entries[i].fd == -1 || entries[i].revents == 0)
                continue;
            char buffer[1024];
            const ssize_t got = recv(entries[i].fd, buffer, sizeof buffer, 0);
            if (got <= 0)
            {
                close(entries[i].fd);
                entries[i].fd = -1; // poll skips negative descriptors
                continue;
            }
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_received.append(buffer, static_cast<std::size_t>(got));
            }
            m_changed.notify_all();
        }
    }
    for (std::size_t i = 2; i < entries.size(); ++i)
    {
        if (entries[i].fd != -1)
            close(entries[i].fd);
    }
}

} // namespace quenlark::test
