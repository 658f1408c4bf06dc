/*
 * Serves a loopback SMTP listener from one thread that polls a stop pipe, the listener and every
 * accepted client. The bytes of every client are appended to m_received under m_mutex, and
 * m_changed wakes WaitForReceived. Only once AnswerCommands sets m_answering does Converse turn
 * those bytes into replies, keeping a line buffer and a data flag per client. The destructor stops
 * the thread through the pipe before closing anything it polls.
 */
#include "tests/support/SmtpTestServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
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
    // Port 0 lets the system pick one; getsockname below reads back the port actually bound.
    bound.sin_port = htons(static_cast<unsigned short>(port));
    socklen_t length = sizeof bound;
    const int one = 1;
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Any step failing throws before the thread starts; inet_pton must return exactly 1, so a
    // malformed address fails here too.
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
    // Started last, after every descriptor Serve uses is valid.
    m_thread = std::thread([this] { Serve(); });
}

SmtpTestServer::~SmtpTestServer()
{
    const char stop = 1;
    (void)!write(m_stopPipe[1], &stop, 1);
    // Joined before the descriptors close, so Serve never polls a closed one.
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
    std::vector<Client> clients; // clients[i] belongs to entries[i + 2]
    while (true)
    {
        // No timeout: only the stop pipe, the listener or a client wakes it; an interrupted poll
        // just polls again.
        if (poll(entries.data(), entries.size(), -1) < 0)
            continue;
        // Checked first, so stopping wins over pending clients.
        if (entries[0].revents != 0)
            break;
        if ((entries[1].revents & POLLIN) != 0)
        {
            const int client = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client != -1)
            {
                ++m_connections;
                // An empty greeting sends nothing, so the client waits for a reply that never
                // comes.
                if (!m_greeting.empty())
                    send(client, m_greeting.data(), m_greeting.size(), MSG_NOSIGNAL);
                // The new entry's revents is 0, so the loop below skips it until the next poll.
                entries.push_back({client, POLLIN, 0});
                clients.emplace_back();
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
                // The entry stays in the vector so that clients[i - 2] keeps matching entries[i].
                entries[i].fd = -1; // poll skips negative descriptors
                continue;
            }
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                // Every byte is recorded, answered or not; the lock is released before notify_all.
                m_received.append(buffer, static_cast<std::size_t>(got));
            }
            m_changed.notify_all();
            if (!m_answering.load())
                continue;
            std::string replies;
            // Converse keeps partial lines in the client's buffer, so a command split over two
            // recv calls still gets one reply.
            const bool open = Converse(clients[i - 2], buffer, static_cast<std::size_t>(got), replies);
            if (!replies.empty())
                send(entries[i].fd, replies.data(), replies.size(), MSG_NOSIGNAL);
            if (!open)
            {
                close(entries[i].fd);
                entries[i].fd = -1;
            }
        }
    }
    for (std::size_t i = 2; i < entries.size(); ++i)
    {
        if (entries[i].fd != -1)
            close(entries[i].fd);
    }
}

void SmtpTestServer::AnswerCommands(const std::string& refusedCommand)
{
    m_refusedCommand = refusedCommand;
    m_answering.store(true);
}

bool SmtpTestServer::Converse(Client& client, const char* data, std::size_t length, std::string& replies)
{
    client.line.append(data, length);
    std::size_t end;
    // Only CRLF ends a line; bytes after the last CRLF wait for the next recv.
    while ((end = client.line.find("\r\n")) != std::string::npos)
    {
        const std::string line = client.line.substr(0, end);
        client.line.erase(0, end + 2);
        if (client.inData)
        {
            // Data lines before the lone "." get no reply; the "." ends the message, counts it and
            // answers 250.
            if (line == ".")
            {
                client.inData = false;
                ++m_messages;
                replies += "250 queued\r\n";
            }
            continue;
        }
        // The first four characters, upper-cased: "rcpt to:<a@b>" gives "RCPT".
        std::string verb = line.substr(0, 4);
        for (char& c : verb)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // Checked before every other verb, so refusing "EHLO" or "QUIT" also answers 550.
        if (!m_refusedCommand.empty() && verb.compare(0, m_refusedCommand.size(), m_refusedCommand) == 0)
            replies += "550 refused\r\n";
        else if (verb == "EHLO" || verb == "HELO")
            replies += "250 mx.test\r\n";
        else if (verb == "MAIL" || verb == "RCPT" || verb == "RSET" || verb == "NOOP")
            replies += "250 ok\r\n";
        else if (verb == "DATA")
        {
            client.inData = true;
            replies += "354 go ahead\r\n";
        }
        else if (verb == "QUIT")
        {
            replies += "221 bye\r\n";
            // Lines still buffered after QUIT are dropped; Serve sends the 221 and then closes the
            // connection.
            return false;
        }
        else
            replies += "502 not here\r\n";
    }
    return true;
}

} // namespace quenlark::test
