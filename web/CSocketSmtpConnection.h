#pragma once

// An SMTP connection on a plain TCP socket, enough to learn whether a mail exchanger answers: it
// connects and waits for the "220" greeting within the time-out. Sending goes through another
// facility to the host that answered.

#include "web/ISmtpConnection.h"

#include <chrono>

class CSocketSmtpConnection final : public ISmtpConnection
{
public:
    static constexpr unsigned short kSmtpPort = 25;

    explicit CSocketSmtpConnection(unsigned short port = kSmtpPort);
    ~CSocketSmtpConnection() override;
    CSocketSmtpConnection(const CSocketSmtpConnection&) = delete;
    CSocketSmtpConnection& operator=(const CSocketSmtpConnection&) = delete;

    // Tries each address of `host` in turn within the one time-out.
    bool Connect(const char* host, unsigned timeoutMilliseconds) override;
    bool IsConnected() const override { return m_socket != -1; }
    // Says QUIT (without waiting for the reply) and closes.
    void Disconnect() override;
    const CUtf8String& GetHost() const override { return m_host; }

    // Why the last Connect failed: an errno value (0 when the server answered but not with a
    // greeting) and a text.
    int GetErrorCode() const { return m_errorCode; }
    CUtf8String GetErrorText() const override { return m_errorText; }

private:
    using Clock = std::chrono::steady_clock;

    // A connected socket for one address, or -1.
    int ConnectAddress(const void* address, unsigned addressLength, int family, Clock::time_point deadline);
    // Reads the server's first reply; true when it is a 220 greeting.
    bool AwaitGreeting(int socket, Clock::time_point deadline);
    void SetError(int code, const char* text);

    unsigned short m_port;
    int m_socket;
    CUtf8String m_host;
    int m_errorCode;
    CUtf8String m_errorText;
};
