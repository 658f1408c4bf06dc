#pragma once

// A loopback SMTP listener for tests: accepts TCP connections on an address of the loopback net
// (127.0.0.1 unless given; every 127.x.y.z works, so several servers may share one port) from
// construction until destruction. Each accepted connection gets the greeting, or nothing at all
// when the greeting is empty (a server that never answers). It records how many connections it
// accepted and everything clients sent.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace quenlark::test
{

class SmtpTestServer
{
public:
    static constexpr const char* kDefaultGreeting = "220 mx.test ESMTP ready\r\n";

    // `port` 0 picks a free one. Throws when the address cannot be bound.
    explicit SmtpTestServer(const std::string& greeting = kDefaultGreeting,
                            const std::string& address = "127.0.0.1", int port = 0);
    ~SmtpTestServer();
    SmtpTestServer(const SmtpTestServer&) = delete;
    SmtpTestServer& operator=(const SmtpTestServer&) = delete;

    const std::string& Address() const { return m_address; }
    int Port() const { return m_port; }
    std::size_t ConnectionCount() const { return m_connections.load(); }
    std::string Received() const;
    // Waits until clients have sent `text` (anywhere in what was received).
    bool WaitForReceived(const std::string& text, unsigned milliseconds) const;

private:
    void Serve();

    std::string m_greeting;
    std::string m_address;
    int m_listener = -1;
    int m_stopPipe[2] = {-1, -1};
    int m_port = 0;
    std::thread m_thread;
    std::atomic<std::size_t> m_connections{0};
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::string m_received;
};

} // namespace quenlark::test
