/*
 * Checks that a host answers on the SMTP port with a 220 greeting, using non-blocking sockets and
 * one deadline for the whole attempt. Connect resolves the host, and for each address
 * ConnectAddress opens a socket and AwaitGreeting reads the first reply. The first address that
 * greets keeps its socket. Both helpers wait through WaitFor, which polls for the time left until
 * the shared deadline. Every failure goes through SetError, so after a failed Connect the error
 * code and text describe the last address tried. Disconnect sends QUIT and closes, and it runs at
 * the start of each Connect and in the destructor.
 */
#include "web/CSocketSmtpConnection.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace
{

// A greeting is a line or a few; a server that sends more before its final line is not one.
constexpr std::size_t kMaxGreetingBytes = 4096;

int RemainingMilliseconds(std::chrono::steady_clock::time_point deadline)
{
    // Rounding up keeps a remainder such as 0.3 ms from becoming 0, which would make poll return
    // at once; a deadline already passed gives 0.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for `events` on `socket` until the deadline: 1 ready, 0 timed out, -1 failed (errno set).
int WaitFor(int socket, short events, std::chrono::steady_clock::time_point deadline)
{
    while (true)
    {
        pollfd entry{socket, events, 0};
        const int ready = poll(&entry, 1, RemainingMilliseconds(deadline));
        // An interrupted poll is retried with the time then left; any other result is returned, a
        // positive count as 1.
        if (ready >= 0 || errno != EINTR)
            return ready > 0 ? 1 : ready;
    }
}

} // namespace

CSocketSmtpConnection::CSocketSmtpConnection(unsigned short port) : m_port(port), m_socket(-1), m_errorCode(0)
{
}

CSocketSmtpConnection::~CSocketSmtpConnection()
{
    Disconnect();
}

bool CSocketSmtpConnection::Connect(const char* host, unsigned timeoutMilliseconds)
{
    // A previous session is closed first, and the error is reset so a stale one is not reported.
    Disconnect();
    SetError(0, "");
    if (host == nullptr || *host == '\0')
    {
        SetError(EINVAL, "No host to connect to");
        return false;
    }
    // The deadline is shared by every address and its greeting wait, so later addresses get only
    // the time earlier ones left.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMilliseconds);

    addrinfo hints{};
    // AF_UNSPEC asks for both IPv4 and IPv6 addresses; AI_NUMERICSERV has the port string taken as
    // a number without a service lookup.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(m_port);
    const int resolved = getaddrinfo(host, port.c_str(), &hints, &found);
    if (resolved != 0)
    {
        CUtf8String text;
        text.Format("Cannot resolve %s: %s", host, gai_strerror(resolved));
        SetError(EHOSTUNREACH, text.GetString());
        return false;
    }
    // From here on the address list is freed on every return.
    std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> addresses(found, &freeaddrinfo);

    for (const addrinfo* address = found; address != nullptr; address = address->ai_next)
    {
        const int socket =
            ConnectAddress(address->ai_addr, address->ai_addrlen, address->ai_family, deadline);
        if (socket == -1)
            continue;
        if (AwaitGreeting(socket, deadline))
        {
            m_socket = socket;
            m_host.Assign(host);
            // Clears the errors that earlier addresses left.
            SetError(0, "");
            return true;
        }
        close(socket);
    }
    // The error set by the last failed address stays for GetErrorCode and GetErrorText.
    return false;
}

int CSocketSmtpConnection::ConnectAddress(const void* address, unsigned addressLength, int family,
                                          Clock::time_point deadline)
{
    // Non-blocking, so connect returns at once and the wait can keep to the deadline; SOCK_CLOEXEC
    // keeps the socket out of child processes.
    const int socket = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket == -1)
    {
        SetError(errno, strerrordesc_np(errno));
        return -1;
    }
    int error = 0;
    if (::connect(socket, static_cast<const sockaddr*>(address), addressLength) != 0)
    {
        error = errno;
        if (error == EINPROGRESS)
        {
            // A pending connect is done once the socket is writable, and SO_ERROR then holds its
            // outcome, 0 on success; a connect that succeeds at once leaves error at 0.
            const int ready = WaitFor(socket, POLLOUT, deadline);
            socklen_t length = sizeof error;
            if (ready == 0)
                error = ETIMEDOUT;
            else if (ready < 0)
                error = errno;
            else if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
                error = errno;
        }
    }
    if (error != 0)
    {
        SetError(error, error == ETIMEDOUT ? "No connection within the time-out" : strerrordesc_np(error));
        close(socket);
        return -1;
    }
    return socket;
}

bool CSocketSmtpConnection::AwaitGreeting(int socket, Clock::time_point deadline)
{
    std::string received;
    std::size_t lineStart = 0;
    while (true)
    {
        // Every complete line: "220-" continues the greeting, the first line without '-' ends it.
        for (std::size_t lineEnd = received.find('\n', lineStart); lineEnd != std::string::npos;
             lineEnd = received.find('\n', lineStart))
        {
            const std::string_view line(received.data() + lineStart, lineEnd - lineStart);
            lineStart = lineEnd + 1;
            // Any line with '-' in its fourth position is a continuation, whatever its code; the
            // first other line decides.
            if (line.size() >= 4 && line[3] == '-')
                continue;
            // For "220 mx ready\r\n" the line is "220 mx ready\r" and line[3] is ' ', so it
            // greets; "2200" or "554 busy" does not.
            if (line.starts_with("220") && (line.size() == 3 || line[3] == ' ' || line[3] == '\r'))
                return true;
            CUtf8String text("Not an SMTP greeting: ");
            // At most 200 characters of the line go into the error text.
            text.Append(std::string(line.substr(0, 200)).c_str());
            SetError(0, text.GetString());
            return false;
        }
        // Reached only when the bytes so far hold no final line. Each read is capped at the room
        // left, so received never grows past kMaxGreetingBytes.
        if (received.size() >= kMaxGreetingBytes)
        {
            SetError(0, "The greeting is too long");
            return false;
        }

        const int ready = WaitFor(socket, POLLIN, deadline);
        if (ready <= 0)
        {
            SetError(ready == 0 ? ETIMEDOUT : errno,
                     ready == 0 ? "No greeting within the time-out" : strerrordesc_np(errno));
            return false;
        }
        char buffer[1024];
        const std::size_t room = std::min(sizeof buffer, kMaxGreetingBytes - received.size());
        const ssize_t got = recv(socket, buffer, room, 0);
        // Readiness that yields no data is waited for again.
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got <= 0)
        {
            // A closed connection has no errno of its own, so ECONNRESET stands for it.
            SetError(got == 0 ? ECONNRESET : errno,
                     got == 0 ? "The server closed the connection before greeting" : strerrordesc_np(errno));
            return false;
        }
        received.append(buffer, static_cast<std::size_t>(got));
    }
}

void CSocketSmtpConnection::Disconnect()
{
    if (m_socket == -1)
        return;
    // MSG_NOSIGNAL keeps a peer that has already closed from raising SIGPIPE, and MSG_DONTWAIT
    // keeps a full buffer from blocking; the send result is ignored.
    static constexpr char kQuit[] = "QUIT\r\n";
    // Polite, not required: the server drops the session either way.
    send(m_socket, kQuit, sizeof kQuit - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    close(m_socket);
    m_socket = -1;
    m_host.Empty();
}

void CSocketSmtpConnection::SetError(int code, const char* text)
{
    m_errorCode = code;
    m_errorText.Assign(text != nullptr ? text : "");
}
