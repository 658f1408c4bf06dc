#pragma once

// A loopback SMTP listener for tests: accepts TCP connections on an address of the loopback net
// (127.0.0.1 unless given; every 127.x.y.z works, so several servers may share one port) from
// construction until destruction. Each accepted connection gets the greeting, or nothing at all
// when the greeting is empty (a server that never answers). It records how many connections it
// accepted and everything clients sent. After AnswerCommands it also holds the conversation of a
// mail transaction (EHLO, MAIL, RCPT, DATA up to the lone ".", QUIT), so that a real client can
// deliver a message to it.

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
    // From now on commands are answered; a command starting with `refusedCommand` (say "RCPT")
    // gets a 550.
    void AnswerCommands(const std::string& refusedCommand = std::string());
    // Messages whose data ended with the lone "." line.
    std::size_t MessageCount() const { return m_messages.load(); }

private:
    struct Client
    {
        std::string line;
        bool inData = false;
    };

    void Serve();
    // The replies owed for what a client sent; false when the client said QUIT.
    bool Converse(Client& client, const char* data, std::size_t length, std::string& replies);

    std::string m_greeting;
    std::string m_address;
    int m_listener = -1;
    int m_stopPipe[2] = {-1, -1};
    int m_port = 0;
    std::thread m_thread;
    std::atomic<std::size_t> m_connections{0};
    std::atomic<std::size_t> m_messages{0};
    std::atomic<bool> m_answering{false};
    std::string m_refusedCommand; // set before answering starts
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::string m_received;
};

} // namespace quenlark::test
