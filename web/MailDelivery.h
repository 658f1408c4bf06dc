#pragma once

// Sending a forwarded page: through the configured SMTP server, or without one straight to the
// recipient's domain and then to the mail exchangers of that domain and of its parent domains. A
// probe connection (ISmtpConnection) finds the host that answers; the message then goes to that
// host through libcurl's SMTP and MIME support. Blocking: run it away from the UI thread.

#include "web/CMailMessage.h"
#include "web/ISmtpConnection.h"

#include <string>

class ISmtpSender
{
public:
    virtual ~ISmtpSender() = default;
    // Delivers the whole message to `host`; false when any step of the transaction fails.
    virtual bool Send(const std::string& host, const CMailMessage& message) = 0;
    // Why the last Send failed: the server's refusal or the connection's error; empty when Send
    // was not called or succeeded.
    virtual const std::string& GetErrorText() const = 0;
};

class CCurlSmtpSender final : public ISmtpSender
{
public:
    static constexpr unsigned short kSmtpPort = 25;
    // The whole transaction, once connected, may take this long (an attached page can be large).
    static constexpr long kTransferTimeoutMilliseconds = 120000;

    explicit CCurlSmtpSender(unsigned short port = kSmtpPort, unsigned connectTimeoutMilliseconds = 10000);

    bool Send(const std::string& host, const CMailMessage& message) override;
    // The server's last refusing reply ("550 ..."), else libcurl's error.
    const std::string& GetErrorText() const override { return m_errorText; }

private:
    unsigned short m_port;
    unsigned m_connectTimeout;
    std::string m_errorText;
};

// The connection time-out of every attempt.
constexpr unsigned kMailConnectTimeoutMilliseconds = 10000;

// The SMTP server field as users write it: "host", "host:port", "[IPv6 address]" or
// "[IPv6 address]:port"; a bare IPv6 address (more than one ":") is a host without a port. Blanks
// around it are ignored. `port` is `defaultPort` when none is written. False, with `host` empty,
// when the port is not a number from 1 to 65535 or the brackets do not close.
bool SplitMailServer(const std::string& field, unsigned short defaultPort, std::string& host,
                     unsigned short& port);

// With a non-empty `server`: probe it and send there. Without: the recipient's domain (text after
// the first "@" of the first recipient) is tried as a host; when it does not answer, its exchangers,
// then those of each shorter domain (first label dropped) while a "." remains after the first
// character. A host that answered but took no message ends the attempt: nothing else is tried.
// True when the message was sent; otherwise `failure` (when given) says why: the sender's error when
// a host answered, else the last connection error.
bool DeliverMail(const CMailMessage& message, const std::string& server, ISmtpConnection& probe,
                 ISmtpSender& sender, std::string* failure = nullptr,
                 unsigned timeoutMilliseconds = kMailConnectTimeoutMilliseconds);
