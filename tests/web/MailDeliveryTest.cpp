/*
 * Tests mail forwarding: address checks, header encoding, dates and message IDs, parsing of the
 * server field, and DeliverMail. DeliverMail sends a CMailMessage through a configured server or,
 * without one, tries the recipient's domain, then the mail exchangers of that domain and of each
 * shorter parent domain. It works with two objects. An ISmtpConnection probe decides which hosts
 * can be reached, and a CCurlSmtpSender sends the message to a given port. SetUp points exchanger
 * look-ups at a local DNS test server, and TearDown clears that.
 */
#include "web/MailDelivery.h"
#include "foundation/codecs/Base64.h"
#include "tests/support/DnsTestServer.h"
#include "tests/support/SmtpTestServer.h"
#include "web/CMailMessage.h"
#include "web/CSocketSmtpConnection.h"
#include "web/MailExchangers.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <string>
#include <vector>

using quenlark::test::DnsTestServer;
using quenlark::test::SmtpTestServer;

namespace
{

// Time-out in milliseconds for waiting on the SMTP test server.
constexpr unsigned kWaitMilliseconds = 10000;

// The text of encoded words, decoded and joined; plain text passes as it stands.
std::string DecodeHeaderText(const std::string& text)
{
    // Decodes "=?UTF-8?B?...?=" words one after another, skipping a single space between them. If
    // any piece does not start an encoded word, the whole input is returned unchanged.
    std::string out;
    std::size_t at = 0;
    while (at < text.size())
    {
        if (text.compare(at, 10, "=?UTF-8?B?") != 0)
            return text;
        const std::size_t end = text.find("?=", at + 10);
        out += Base64Decode(CUtf8String(text.substr(at + 10, end - at - 10).c_str())).GetString();
        at = end + 2;
        if (at < text.size() && text[at] == ' ')
            ++at;
    }
    return out;
}

std::string HeaderLine(const std::string& received, const std::string& name)
{
    // The name is searched after a CRLF, so only a header at the start of a line matches, not the
    // same text in the body. Returns the line without its CRLFs, or empty when there is no such
    // header.
    const std::size_t start = received.find("\r\n" + name);
    if (start == std::string::npos)
        return std::string();
    const std::size_t end = received.find("\r\n", start + 2);
    return received.substr(start + 2, end - start - 2);
}

// A valid address needs text before "@" and a "." after it that is not last. Each refused case
// carrying a line break, space, angle bracket or comma shows that one address cannot add a second
// recipient or an SMTP command.
TEST(MailMessageTest, RecipientAddressesAreCheckedBeforeAnythingIsSent)
{
    const struct
    {
        const char* address;
        bool valid;
    } cases[] = {
        {"reader@example.test", true},
        {"first.last@mail.example.test", true},
        {"reader@localhost", false},     // no "."
        {"first.last@localhost", false}, // the only "." stands before the "@"
        {"@example.test", false},
        {"reader@example.", false},
        {"reader.example.test", false},
        {"", false},
        {"reader@example.test\r\nRCPT TO:<other@example.test>", false},
        {"reader@example.test> <other@example.test", false},
        {"two words@example.test", false},
        {"a@b.test,c@d.test", false},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(entry.valid, IsValidMailAddress(entry.address)) << entry.address;
}

TEST(MailMessageTest, HeaderTextKeepsToOneLineAndEncodesWhatIsNotAscii)
{
    // Plain ASCII text passes unchanged, and CR and LF are dropped, so "title\r\nBcc: ..." stays
    // on one line as "titleBcc: ...".
    EXPECT_EQ("FWD: Plain title", EncodeHeaderText("FWD: Plain title"));
    EXPECT_EQ("FWD: titleBcc: victim@example.test",
              EncodeHeaderText("FWD: title\r\nBcc: victim@example.test"));

    // Two- and three-byte characters over several words: none is split, each word is at most 75
    // characters, and they all stand on one line.
    std::string title = "FWD: ";
    // Forty words alternating two-byte and three-byte UTF-8 sequences, enough to need several
    // encoded words.
    for (int i = 0; i < 40; ++i)
        title += i % 2 == 0 ? "\xC3\xA9t\xC3\xA9 " : "\xE6\x97\xA5\xE6\x9C\xAC ";
    title += "\r\nX-Injected: yes";
    const std::string encoded = EncodeHeaderText(title);
    EXPECT_EQ(std::string::npos, encoded.find_first_of("\r\n"));
    std::size_t words = 0;
    // Splits on spaces. Each piece must be at most 75 characters, decode on its own, and not end
    // on a UTF-8 lead byte.
    for (std::size_t at = 0; at < encoded.size();)
    {
        std::size_t end = encoded.find(' ', at);
        end = end == std::string::npos ? encoded.size() : end;
        EXPECT_LE(end - at, 75u);
        const std::string word = DecodeHeaderText(encoded.substr(at, end - at));
        // A word never ends inside a character.
        ASSERT_FALSE(word.empty());
        const unsigned char last = static_cast<unsigned char>(word.back());
        EXPECT_TRUE(last < 0x80 || (last & 0xC0) == 0x80) << word;
        at = end + 1;
        ++words;
    }
    EXPECT_GT(words, 3u);
    // Decoding all words gives back the title with only its line breaks removed.
    EXPECT_EQ(StripLineBreaks(title), DecodeHeaderText(encoded));
}

TEST(MailMessageTest, EachMessageIsDatedAndIdentifiedForMailClients)
{
    const struct
    {
        std::time_t when;
        const char* text;
    } dates[] = {
        {0, "Thu, 01 Jan 1970 00:00:00 +0000"},
        {1797145344, "Sun, 13 Dec 2026 07:02:24 +0000"},
        {951782400, "Tue, 29 Feb 2000 00:00:00 +0000"},
    };
    // Dates are in UTC with a +0000 zone. The epoch and the leap day of 2000 check the calendar.
    for (const auto& date : dates)
        EXPECT_EQ(date.text, FormatMailDate(date.when));

    CMailMessage first;
    first.SetSender("me@sender.test");
    CMailMessage second;
    second.SetSender("me@sender.test");
    // BuildHeaders puts Date first and Message-ID second. The ID is in angle brackets, carries the
    // sender's domain, and differs between two messages from the same sender.
    const std::vector<std::string> headers = first.BuildHeaders();
    ASSERT_GE(headers.size(), 2u);
    EXPECT_EQ("Date: " + FormatMailDate(first.GetDate()), headers[0]);
    EXPECT_EQ("Message-ID: " + first.GetMessageId(), headers[1]);
    EXPECT_EQ('<', first.GetMessageId().front());
    EXPECT_NE(std::string::npos, first.GetMessageId().find("@sender.test>"));
    EXPECT_NE(first.GetMessageId(), second.GetMessageId());
}

// SplitMailServer trims spaces and splits an optional ":port" of digits from 1 to 65535. A
// bracketed IPv6 address may carry a port, while a bare one is taken whole. An empty field is
// valid, with an empty host and the default port.
TEST(MailServerFieldTest, AHostMayCarryItsPort)
{
    const struct
    {
        const char* field;
        bool valid;
        const char* host;
        unsigned short port;
    } cases[] = {
        {"", true, "", 25},
        {"mail.example.test", true, "mail.example.test", 25},
        {" mail.example.test:2525 ", true, "mail.example.test", 2525},
        {"[2001:db8::1]:587", true, "2001:db8::1", 587},
        {"[2001:db8::1]", true, "2001:db8::1", 25},
        {"2001:db8::1", true, "2001:db8::1", 25},
        {"mail.example.test:", false, "", 25},
        {"mail.example.test:0", false, "", 25},
        {"mail.example.test:65536", false, "", 25},
        {"mail.example.test:25x", false, "", 25},
        {":2525", false, "", 2525},
        {"[2001:db8::1", false, "", 25},
        {"[2001:db8::1]x", false, "", 25},
    };
    for (const auto& entry : cases)
    {
        // Starting from "stale" shows that the call sets the host even when it fails, and clears
        // it then.
        std::string host = "stale";
        unsigned short port = 0;
        EXPECT_EQ(entry.valid, SplitMailServer(entry.field, 25, host, port)) << entry.field;
        EXPECT_EQ(entry.host, host) << entry.field;
        if (entry.valid)
        {
            EXPECT_EQ(entry.port, port) << entry.field;
        }
    }
}

// A probe connection that never asks the name service: IP literals go to a real socket connection
// on the test port, names are refused. It records every host it was asked for.
class CLoopbackProbe final : public ISmtpConnection
{
public:
    explicit CLoopbackProbe(int port) : m_socket(static_cast<unsigned short>(port)) {}

    // The host is recorded first. Only an IPv4 literal is handed to the socket, so names fail
    // without a look-up, and Attempts shows the order DeliverMail tried hosts in.
    bool Connect(const char* host, unsigned timeoutMilliseconds) override
    {
        m_attempts.emplace_back(host);
        in_addr address{};
        return inet_pton(AF_INET, host, &address) == 1 && m_socket.Connect(host, timeoutMilliseconds);
    }
    bool IsConnected() const override { return m_socket.IsConnected(); }
    void Disconnect() override { m_socket.Disconnect(); }
    const CUtf8String& GetHost() const override { return m_socket.GetHost(); }
    CUtf8String GetErrorText() const override { return m_socket.GetErrorText(); }

    const std::vector<std::string>& Attempts() const { return m_attempts; }

private:
    CSocketSmtpConnection m_socket;
    std::vector<std::string> m_attempts;
};

class MailDeliveryTest : public ::testing::Test
{
protected:
    // The sender name holds non-ASCII text and quotes, and the subject carries a CRLF followed by
    // a Bcc line, so both must be encoded on one line.
    void SetUp() override
    {
        SetMailExchangerNameServer("127.0.0.1", static_cast<unsigned short>(m_dns.Port()));
        m_message.SetSender("me@sender.test");
        m_message.SetSenderName("R\xC3\xA9mi \"the reader\"");
        m_message.AddRecipient("friend@mail.example.test");
        m_message.SetSubject("FWD: Caf\xC3\xA9 news\r\nBcc: victim@elsewhere.test");
        m_message.AddText("http://feeds.example.test/story.html");
        m_message.AddText("_________________________________\r\n");
        m_message.AttachRaw("<html><body>\xC3\xA9</body></html>", "Quenlark Feed Forward", "text/html");
    }
    void TearDown() override { SetMailExchangerNameServer(nullptr, 0); }

    DnsTestServer m_dns;
    CMailMessage m_message;
};

// Through a configured server, the whole message arrives once. The envelope uses the bare
// addresses, the subject has no separate Bcc header, the sender name is encoded, and the HTML part
// is base64.
TEST_F(MailDeliveryTest, ConfiguredServerReceivesTheWholeMessageWithSafeHeaders)
{
    SmtpTestServer server;
    server.AnswerCommands();
    CLoopbackProbe probe(server.Port());
    CCurlSmtpSender sender(static_cast<unsigned short>(server.Port()));

    ASSERT_TRUE(DeliverMail(m_message, "127.0.0.1", probe, sender)) << sender.GetErrorText();
    // "\r\n.\r\n" ends the DATA section, so seeing it means the whole message has arrived.
    ASSERT_TRUE(server.WaitForReceived("\r\n.\r\n", kWaitMilliseconds));
    EXPECT_EQ(1u, server.MessageCount());
    const std::string received = server.Received();
    EXPECT_NE(std::string::npos, received.find("MAIL FROM:<me@sender.test>"));
    EXPECT_NE(std::string::npos, received.find("RCPT TO:<friend@mail.example.test>"));

    const std::string subject = HeaderLine(received, "Subject: ");
    ASSERT_FALSE(subject.empty());
    // substr(9) drops "Subject: " before decoding.
    EXPECT_EQ("FWD: Caf\xC3\xA9 newsBcc: victim@elsewhere.test", DecodeHeaderText(subject.substr(9)));
    EXPECT_EQ(std::string::npos, received.find("\r\nBcc:"));
    EXPECT_EQ("From: =?UTF-8?B?", HeaderLine(received, "From: ").substr(0, 16));
    EXPECT_NE(std::string::npos, received.find("<me@sender.test>"));
    EXPECT_EQ("To: <friend@mail.example.test>", HeaderLine(received, "To: "));

    EXPECT_NE(std::string::npos, received.find("http://feeds.example.test/story.html"));
    EXPECT_NE(std::string::npos, received.find("Content-Type: text/html"));
    EXPECT_NE(std::string::npos, received.find("filename=\"Quenlark Feed Forward\""));
    EXPECT_EQ("Message-ID: " + m_message.GetMessageId(), HeaderLine(received, "Message-ID: "));
    EXPECT_EQ("Date: " + FormatMailDate(m_message.GetDate()), HeaderLine(received, "Date: "));
    EXPECT_NE(std::string::npos, received.find("Content-Transfer-Encoding: base64"));
    // Only the first 20 characters of the encoded attachment are looked for.
    EXPECT_NE(
        std::string::npos,
        received.find(Base64Encode(CUtf8String("<html><body>\xC3\xA9</body></html>")).GetString(), 0, 20));
}

TEST_F(MailDeliveryTest, WithoutServerTheDomainThenItsExchangersAndThoseOfShorterDomainsAreTried)
{
    // The whole domain's exchangers do not answer; the parent domain has none; the last label's
    // first exchanger (by preference) takes the message.
    m_dns.AddMx("mail.example.test", 10, "127.0.0.3");
    m_dns.AddName("example.test");
    // Nothing listens on the other addresses at its port.
    SmtpTestServer exchanger(SmtpTestServer::kDefaultGreeting, "127.0.0.4");
    exchanger.AnswerCommands();
    m_dns.AddMx("test", 20, "127.0.0.5");
    m_dns.AddMx("test", 10, "127.0.0.4");
    CLoopbackProbe probe(exchanger.Port());
    CCurlSmtpSender sender(static_cast<unsigned short>(exchanger.Port()));

    ASSERT_TRUE(DeliverMail(m_message, "", probe, sender)) << sender.GetErrorText();
    EXPECT_EQ((std::vector<std::string>{"mail.example.test", "127.0.0.3", "127.0.0.4"}), probe.Attempts());
    EXPECT_EQ(3u, m_dns.QueryCount());
    EXPECT_EQ(1u, exchanger.MessageCount());
}

TEST_F(MailDeliveryTest, FailuresAreReportedAndStopWhereTheyShould)
{
    // No exchanger anywhere: the domain and the three domains' look-ups, and no further.
    {
        // Port 1 and no DNS records. Only the domain name is attempted, and look-ups for
        // mail.example.test, example.test and test find no exchanger.
        CLoopbackProbe probe(1);
        CCurlSmtpSender sender(1);
        EXPECT_FALSE(DeliverMail(m_message, "", probe, sender));
        EXPECT_EQ((std::vector<std::string>{"mail.example.test"}), probe.Attempts());
        EXPECT_EQ(3u, m_dns.QueryCount());
    }
    // The domain itself answers but refuses the recipient: the exchangers are not tried.
    {
        SmtpTestServer server;
        server.AnswerCommands("RCPT");
        // The recipient's domain is an IP literal whose server answers but refuses RCPT. The reply
        // "550 refused" comes back as the failure. No look-up or exchanger follows, even though an
        // exchanger is registered.
        m_dns.AddMx("127.0.0.1", 10, "127.0.0.1");
        CMailMessage direct;
        direct.SetSender("me@sender.test");
        direct.AddRecipient("friend@127.0.0.1");
        direct.SetSubject("FWD: x");
        direct.AddText("body");
        CLoopbackProbe probe(server.Port());
        CCurlSmtpSender sender(static_cast<unsigned short>(server.Port()));
        const std::size_t queries = m_dns.QueryCount();
        std::string failure;
        EXPECT_FALSE(DeliverMail(direct, "", probe, sender, &failure));
        EXPECT_EQ("550 refused", failure) << "the server's own reply";
        EXPECT_EQ((std::vector<std::string>{"127.0.0.1"}), probe.Attempts());
        EXPECT_EQ(queries, m_dns.QueryCount());
        EXPECT_EQ(0u, server.MessageCount());
    }
    // A configured server that does not answer: nothing else is tried.
    {
        CLoopbackProbe probe(1);
        CCurlSmtpSender sender(1);
        const std::size_t queries = m_dns.QueryCount();
        std::string failure;
        // With a configured server, the failure text is the probe's own error, and no DNS query is
        // made.
        EXPECT_FALSE(DeliverMail(m_message, "127.0.0.1", probe, sender, &failure));
        EXPECT_EQ(probe.GetErrorText().GetString(), failure);
        EXPECT_FALSE(failure.empty());
        EXPECT_EQ((std::vector<std::string>{"127.0.0.1"}), probe.Attempts());
        EXPECT_EQ(queries, m_dns.QueryCount());
    }
}

} // namespace
