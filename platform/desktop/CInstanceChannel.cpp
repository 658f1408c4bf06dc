/*
 * Decides which process of a user is the running instance and carries one request from a later
 * start to it over a Unix-domain socket. Claim takes an exclusive flock on "<socket>.lock": the
 * holder removes any leftover socket file, binds and listens, while a failed lock means another
 * instance runs. The first process then calls StartListening, whose thread accepts one connection
 * at a time, reads the request until the sender shuts its writing side, decodes it, calls the
 * handler and answers "ok". The destructor wakes that thread through a pipe, joins it, then closes
 * and unlinks the socket and drops the lock.
 */
#include "platform/desktop/CInstanceChannel.h"

#include "foundation/desktop/DesktopUtilities.h"
#include "foundation/files/CDiskFile.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace
{

constexpr char kRestoreRequest[] = "[restore]";
constexpr char kOpenPrefix[] = "[open(\"";
constexpr char kOpenSuffix[] = "\")]";
constexpr char kAnswer[] = "ok";
// A second start that stalls mid-request cannot hold up the next one for long.
constexpr int kConnectionMilliseconds = 5000;

bool IsPrivateFolder(const char* path)
{
    struct stat info
    {
    };
    // lstat does not follow a link, so a link is never taken for a folder; the folder must also
    // belong to this user and give group and others no permission bits.
    return lstat(path, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
           (info.st_mode & 077) == 0;
}

bool FillAddress(const CUtf8String& path, sockaddr_un& address)
{
    // The zeroing also ends sun_path with a zero byte, since a path must be strictly shorter than
    // the array to be copied.
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    if (path.IsEmpty() || path.GetLength() >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.GetString(), path.GetLength());
    return true;
}

// Reads until the peer closes its side, the bound is passed or the time is up.
bool ReadAll(int fd, std::string& out, std::size_t limit, int milliseconds)
{
    // One deadline covers the whole read, so each poll waits only for the time still left.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    char buffer[16384];
    for (;;)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd wait{fd, POLLIN, 0};
        if (poll(&wait, 1, static_cast<int>(left.count())) <= 0)
            return false;
        const ssize_t got = read(fd, buffer, sizeof(buffer));
        // Success means only end of stream: the sender must shut down its writing side, or the
        // read ends by timeout.
        if (got == 0)
            return true;
        if (got < 0)
        {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return false;
        }
        // With SendRequest's limit of sizeof("ok") = 3, the two-byte answer fits, while a reply of
        // four bytes fails.
        if (out.size() + static_cast<std::size_t>(got) > limit)
            return false;
        out.append(buffer, static_cast<std::size_t>(got));
    }
}

bool WriteAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size())
    {
        // MSG_NOSIGNAL makes a peer that has gone away an EPIPE error here instead of a SIGPIPE
        // that would end the process.
        const ssize_t wrote = send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (wrote < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

} // namespace

struct CInstanceChannel::Listener
{
    int wakeRead = -1;
    int wakeWrite = -1;
    std::thread thread;

    ~Listener()
    {
        // The byte makes the thread's poll report the wake pipe, so the thread returns and join
        // cannot block forever.
        if (wakeWrite >= 0)
        {
            const char stop = 1;
            (void)!write(wakeWrite, &stop, 1);
        }
        if (thread.joinable())
            thread.join();
        // The pipe ends are closed only after the join, so the thread never polls a closed
        // descriptor.
        if (wakeRead >= 0)
            close(wakeRead);
        if (wakeWrite >= 0)
            close(wakeWrite);
    }
};

CInstanceChannel::CInstanceChannel() = default;

CInstanceChannel::~CInstanceChannel()
{
    // The listening thread must stop before the socket it polls is closed.
    StopListening();
    if (m_listenFd >= 0)
    {
        close(m_listenFd);
        // Only the process that bound the socket removes its file; closing the lock descriptor
        // below releases the flock.
        unlink(m_socketPath.GetString());
    }
    if (m_lockFd >= 0)
        close(m_lockFd);
}

CUtf8String CInstanceChannel::GetChannelFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // The runtime folder is used only when it is an absolute path and passes the same ownership
    // and mode check.
    if (runtime != nullptr && runtime[0] == CDiskFile::kPathSeparator && IsPrivateFolder(runtime))
        return CUtf8String(runtime);
    CUtf8String own = GetTempFolder();
    own << "Quenlark-" << static_cast<long>(getuid());
    // For user id 1000 this is "Quenlark-1000" in the temporary folder; an existing one is
    // accepted here and checked below.
    if (mkdir(own.GetString(), 0700) != 0 && errno != EEXIST)
        return CUtf8String();
    // Someone else's folder (or a link) under that name is never used.
    return IsPrivateFolder(own.GetString()) ? own : CUtf8String();
}

CUtf8String CInstanceChannel::GetSocketPath(const char* name)
{
    const CUtf8String folder = GetChannelFolder();
    if (folder.IsEmpty())
        return CUtf8String();
    CUtf8String file("Quenlark-");
    file << name << ".socket";
    return CDiskFile(folder.GetString(), file.GetString()).GetPath();
}

CInstanceChannel::Role CInstanceChannel::Claim(const char* name)
{
    m_socketPath = GetSocketPath(name);
    sockaddr_un address{};
    if (!FillAddress(m_socketPath, address))
        return Role::Alone;
    CUtf8String lockPath(m_socketPath);
    lockPath << ".lock";
    // O_NOFOLLOW refuses a link placed at the lock path.
    m_lockFd = open(lockPath.GetString(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_lockFd < 0)
        return Role::Alone;
    if (flock(m_lockFd, LOCK_EX | LOCK_NB) != 0)
    {
        const int error = errno;
        close(m_lockFd);
        m_lockFd = -1;
        // EWOULDBLOCK means another process holds the lock; any other failure leaves this one
        // running without a channel.
        return error == EWOULDBLOCK ? Role::Second : Role::Alone;
    }
    // Holding the lock: a socket file here was left by an instance that is gone.
    unlink(m_socketPath.GetString());
    m_listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0 ||
        bind(m_listenFd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(m_listenFd, 16) != 0)
    {
        if (m_listenFd >= 0)
            close(m_listenFd);
        m_listenFd = -1;
        return Role::Alone;
    }
    return Role::First;
}

bool CInstanceChannel::StartListening(RequestHandler handler)
{
    if (m_listenFd < 0 || m_listener)
        return false;
    auto listener = std::make_unique<Listener>();
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return false;
    listener->wakeRead = pipeFds[0];
    listener->wakeWrite = pipeFds[1];
    const int listenFd = m_listenFd;
    const int wakeFd = listener->wakeRead;
    // The thread captures the descriptors and the handler by value, not this, so it does not reach
    // into the object.
    listener->thread = std::thread([listenFd, wakeFd, handler = std::move(handler)]() {
        for (;;)
        {
            pollfd waits[2] = {{listenFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
            if (poll(waits, 2, -1) < 0)
            {
                if (errno == EINTR)
                    continue;
                return;
            }
            // Any event on the wake pipe ends the thread, even when a connection is also waiting.
            if (waits[1].revents != 0)
                return;
            const int client = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            std::string text;
            CInstanceRequest request;
            if (ReadAll(client, text, kMaxRequestBytes, kConnectionMilliseconds) &&
                DecodeRequest(text, request))
            {
                // The answer is written only after the handler returns, so a sender that gets "ok"
                // knows the request was handled; an undecodable request gets no answer.
                handler(request);
                WriteAll(client, kAnswer);
            }
            close(client);
        }
    });
    m_listener = std::move(listener);
    return true;
}

void CInstanceChannel::StopListening()
{
    m_listener.reset();
}

bool CInstanceChannel::SendRequest(const CInstanceRequest& request, const char* name, unsigned milliseconds)
{
    sockaddr_un address{};
    if (!FillAddress(GetSocketPath(name), address))
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;)
    {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        // A refused connect (no socket yet, or not listening) is retried every 20 ms until the
        // deadline.
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0)
        {
            std::string answer;
            // shutdown(SHUT_WR) gives the listener the end of stream its read waits for; the wait
            // for the answer gets the full time again.
            const bool sent = WriteAll(fd, EncodeRequest(request)) && shutdown(fd, SHUT_WR) == 0 &&
                              ReadAll(fd, answer, sizeof(kAnswer), static_cast<int>(milliseconds)) &&
                              answer == kAnswer;
            close(fd);
            return sent;
        }
        close(fd);
        // The running instance holds the lock but may not be listening yet.
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string CInstanceChannel::EncodeRequest(const CInstanceRequest& request)
{
    // A path of /tmp/a.opml becomes [open("/tmp/a.opml")]; a request with no path is sent as a
    // restore.
    if (request.restore || request.path.IsEmpty())
        return kRestoreRequest;
    return std::string(kOpenPrefix) + std::string(request.path.GetString(), request.path.GetLength()) +
           kOpenSuffix;
}

bool CInstanceChannel::DecodeRequest(const std::string& text, CInstanceRequest& out)
{
    // The reset leaves restore true, so the restore text needs no further work.
    out = CInstanceRequest();
    if (text == kRestoreRequest)
        return true;
    const std::size_t prefix = sizeof(kOpenPrefix) - 1;
    const std::size_t suffix = sizeof(kOpenSuffix) - 1;
    // The prefix is 7 bytes and the suffix 3, so a text must exceed 10 bytes: [open("")] with an
    // empty path is refused.
    if (text.size() <= prefix + suffix || text.compare(0, prefix, kOpenPrefix) != 0 ||
        text.compare(text.size() - suffix, suffix, kOpenSuffix) != 0)
        return false;
    // Everything between the fixed ends is the path, quotes included.
    const std::string path = text.substr(prefix, text.size() - prefix - suffix);
    // A path holding a zero byte is refused.
    if (path.find('\0') != std::string::npos)
        return false;
    out.restore = false;
    out.path = CUtf8String(path.c_str(), 0, static_cast<unsigned>(path.size()));
    return true;
}
