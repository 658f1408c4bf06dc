/*
 * Delivers a mail message. DeliverMail walks the candidate hosts with a probe connection until one
 * answers, then hands that host's name to an ISmtpSender. CCurlSmtpSender builds the MIME body,
 * header list and recipient list and runs one libcurl SMTP transaction per Send. Every send goes
 * through SendToConnected, so the probe is disconnected before the sender connects.
 * SplitMailServer separately turns the user's server field into a host and a port.
 */
#include "web/MailDelivery.h"

#include "foundation/text/CUtf8String.h"
#include "web/MailExchangers.h"

#include <curl/curl.h>

#include <cctype>
#include <memory>

namespace
{

// One deleter type with an overload per libcurl handle type, so CurlPtr<T> frees each handle with
// its matching function.
struct CurlDeleter
{
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
    void operator()(curl_mime* mime) const { curl_mime_free(mime); }
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

template <typename T> using CurlPtr = std::unique_ptr<T, CurlDeleter>;

// curl_slist_append returns the list head, which is the old head when the list already had nodes.
// release must come before reset: reset on that same pointer would free the whole list. When the
// append fails, the old list stays owned and unchanged.
bool Append(CurlPtr<curl_slist>& list, const std::string& text)
{
    curl_slist* grown = curl_slist_append(list.get(), text.c_str());
    if (grown == nullptr)
        return false;
    list.release();
    list.reset(grown);
    return true;
}

// Sends to the host the probe is connected to; the probe lets go of it first, so the server is
// not held by two connections of ours.
bool SendToConnected(ISmtpConnection& probe, ISmtpSender& sender, const CMailMessage& message)
{
    const std::string host = probe.GetHost().GetString();
    probe.Disconnect();
    return sender.Send(host, message);
}

// A server's reply is shown to the user: this much of it says why.
constexpr std::size_t kMaxReplyShown = 300;

// Keeps the last reply line of the server that refuses (a 4xx or 5xx code): it says why better than
// the transfer's own error. Control characters are dropped.
int NoteServerReply(CURL*, curl_infotype type, char* data, std::size_t size, void* context)
{
    // Only lines received from the server that begin with 4 or 5 are kept, and each one overwrites
    // the previous, so the last refusal wins. The callback returns 0 in every case, which lets the
    // transfer go on.
    if (type != CURLINFO_HEADER_IN || size < 3 || (data[0] != '4' && data[0] != '5'))
        return 0;
    std::string line;
    for (std::size_t i = 0; i < size && line.size() < kMaxReplyShown; ++i)
    {
        // Bytes below 0x20 and DEL are dropped, so "550 User unknown\r\n" is kept as "550 User
        // unknown". Bytes above 0x7F pass through.
        if (static_cast<unsigned char>(data[i]) >= 0x20 && data[i] != 0x7F)
            line += data[i];
    }
    *static_cast<std::string*>(context) = line;
    return 0;
}

// The exchanger look-up takes UTF-16, so the domain is converted first. A null conversion counts
// as finding no exchanger.
bool ConnectToExchangers(ISmtpConnection& probe, const std::string& domain, unsigned timeout)
{
    const CUtf8String text(domain.c_str());
    const char16_t* wide = text.GetWide();
    return wide != nullptr && ConnectToMailExchanger(probe, wide, timeout) == 1;
}

// The walk over the hosts, without the failure's text.
bool DeliverMailTo(const CMailMessage& message, const std::string& server, ISmtpConnection& probe,
                   ISmtpSender& sender, unsigned timeoutMilliseconds)
{
    // A configured server is the only host tried; no DNS look-up is made.
    if (!server.empty())
        return probe.Connect(server.c_str(), timeoutMilliseconds) && SendToConnected(probe, sender, message);
    // With no recipient, or no '@', there is no domain to try, and the probe is never used.
    if (message.GetRecipients().empty())
        return false;
    const std::string& recipient = message.GetRecipients().front();
    const std::size_t at = recipient.find('@');
    if (at == std::string::npos)
        return false;
    std::string domain = recipient.substr(at + 1);
    if (probe.Connect(domain.c_str(), timeoutMilliseconds))
        return SendToConnected(probe, sender, message);
    bool connected = ConnectToExchangers(probe, domain, timeoutMilliseconds);
    // Example: for "mail.example.org", that name is first tried as a host. Then the exchangers of
    // "mail.example.org", "example.org" and "org" are tried in turn. Only the first, full name is
    // ever tried as a host.
    while (!connected && domain.find('.', 1) != std::string::npos)
    {
        domain.erase(0, domain.find('.') + 1);
        connected = ConnectToExchangers(probe, domain, timeoutMilliseconds);
    }
    return connected && SendToConnected(probe, sender, message);
}

} // namespace

CCurlSmtpSender::CCurlSmtpSender(unsigned short port, unsigned connectTimeoutMilliseconds)
    : m_port(port), m_connectTimeout(connectTimeoutMilliseconds)
{
}

// The error text is cleared first so it describes this call only. The chained `built` flag makes
// the first build failure skip every later libcurl call.
bool CCurlSmtpSender::Send(const std::string& host, const CMailMessage& message)
{
    m_errorText.clear();
    CurlPtr<CURL> curl(curl_easy_init());
    if (curl == nullptr)
    {
        m_errorText = "no transfer handle";
        return false;
    }
    CurlPtr<curl_mime> mime(curl_mime_init(curl.get()));
    CurlPtr<curl_slist> headers;
    CurlPtr<curl_slist> recipients;
    bool built = mime != nullptr;
    for (const CMailMessage::Part& part : message.GetParts())
    {
        curl_mimepart* added = built ? curl_mime_addpart(mime.get()) : nullptr;
        // Attachments are base64 encoded and carry a file name; every other part is
        // quoted-printable.
        built = added != nullptr && curl_mime_data(added, part.data.data(), part.data.size()) == CURLE_OK &&
                curl_mime_type(added, part.contentType.c_str()) == CURLE_OK &&
                curl_mime_encoder(added, part.attachment ? "base64" : "quoted-printable") == CURLE_OK &&
                (!part.attachment || curl_mime_filename(added, part.fileName.c_str()) == CURLE_OK);
    }
    // The message's own headers reach the mail through CURLOPT_HTTPHEADER, which libcurl also uses
    // for SMTP with a MIME body.
    for (const std::string& header : message.BuildHeaders())
        built = built && Append(headers, header);
    for (const std::string& recipient : message.GetRecipients())
        built = built && Append(recipients, "<" + recipient + ">");
    if (!built)
    {
        m_errorText = "the message could not be built";
        return false;
    }
    // An IPv6 address needs its brackets in the URL.
    const std::string url = "smtp://" + (host.find(':') != std::string::npos ? "[" + host + "]" : host) +
                            ":" + std::to_string(m_port);
    const std::string from = "<" + message.GetSender() + ">";
    // The buffer must live until curl_easy_perform returns. It starts zeroed so that an empty
    // message can be detected afterwards.
    char error[CURL_ERROR_SIZE] = {};
    std::string refusal;
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    // Restricts the handle to smtp only, whatever the host text contains.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "smtp");
    curl_easy_setopt(handle, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(handle, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(handle, CURLOPT_MIMEPOST, mime.get());
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_connectTimeout));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, kTransferTimeoutMilliseconds);
    // Keeps libcurl from using signals for its time-outs; the sender runs on worker threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(handle, CURLOPT_DEBUGFUNCTION, &NoteServerReply);
    curl_easy_setopt(handle, CURLOPT_DEBUGDATA, &refusal);
    // libcurl calls the debug callback only in verbose mode, so NoteServerReply depends on this
    // option.
    curl_easy_setopt(handle, CURLOPT_VERBOSE, 1L);
    const CURLcode result = curl_easy_perform(handle);
    // The error text prefers the server's refusal, then libcurl's error buffer, then the generic
    // text for the result code.
    if (result != CURLE_OK)
        m_errorText = !refusal.empty() ? refusal : error[0] != '\0' ? error : curl_easy_strerror(result);
    return result == CURLE_OK;
}

// Examples: "[::1]:2525" gives "::1" and port 2525. "mail.example.org:587" gives that host and
// 587. "fe80::1" has two colons, so it is a host with the default port. "host:" fails because the
// port is empty.
bool SplitMailServer(const std::string& field, unsigned short defaultPort, std::string& host,
                     unsigned short& port)
{
    host.clear();
    port = defaultPort;
    const std::size_t first = field.find_first_not_of(" \t");
    if (first == std::string::npos)
        return true;
    // A first non-blank character exists at this point, so a last one does too, and the trimmed
    // text is never empty.
    const std::string text = field.substr(first, field.find_last_not_of(" \t") - first + 1);
    std::string name = text;
    std::size_t portAt = std::string::npos; // where the port's digits start
    if (text.front() == '[')
    {
        const std::size_t close = text.find(']');
        // After ']' only a ':' may follow, so "[::1]x" is refused.
        if (close == std::string::npos || (close + 1 < text.size() && text[close + 1] != ':'))
            return false;
        name = text.substr(1, close - 1);
        if (close + 1 < text.size())
            portAt = close + 2;
    }
    else if (const std::size_t colon = text.find(':');
             colon != std::string::npos && text.find(':', colon + 1) == std::string::npos)
    {
        name = text.substr(0, colon);
        portAt = colon + 1;
    }
    if (portAt != std::string::npos)
    {
        unsigned long number = 0;
        for (std::size_t i = portAt; i < text.size(); ++i)
        {
            // Checking the bound before multiplying keeps a long digit string from overflowing:
            // the value never exceeds 655359.
            if (!std::isdigit(static_cast<unsigned char>(text[i])) || number > 65535)
                return false;
            number = number * 10 + static_cast<unsigned long>(text[i] - '0');
        }
        if (portAt == text.size() || number == 0 || number > 65535)
            return false;
        port = static_cast<unsigned short>(number);
    }
    // "[]" and ":25" leave an empty name and fail, and `host` stays empty.
    if (name.empty())
        return false;
    host = name;
    return true;
}

bool DeliverMail(const CMailMessage& message, const std::string& server, ISmtpConnection& probe,
                 ISmtpSender& sender, std::string* failure, unsigned timeoutMilliseconds)
{
    const bool sent = DeliverMailTo(message, server, probe, sender, timeoutMilliseconds);
    if (!sent && failure != nullptr)
    {
        *failure = sender.GetErrorText();
        if (failure->empty())
            *failure = probe.GetErrorText().GetString();
    }
    return sent;
}
