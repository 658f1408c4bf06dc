#include "web/MailExchangers.h"
#include "tests/support/DnsTestServer.h"
#include "tests/support/SmtpTestServer.h"
#include "web/CSocketSmtpConnection.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <set>
#include <string>
#include <vector>

using quenlark::test::DnsTestServer;
using quenlark::test::SmtpTestServer;

namespace
{

// Copies each host's text into a std::string so whole lists can be compared and printed by gtest.
std::vector<std::string> Texts(const std::vector<CUtf8String>& hosts)
{
    std::vector<std::string> texts;
    for (const CUtf8String& host : hosts)
        texts.emplace_back(host.GetString());
    return texts;
}

class MailExchangersTest : public ::testing::Test
{
protected:
    // Each test gets its own DNS server port, and pointing the resolver there first keeps every
    // lookup in the fixture off the real network.
    void SetUp() override
    {
        SetMailExchangerNameServer("127.0.0.1", static_cast<unsigned short>(m_dns.Port()));
    }
    // Null and port zero are passed here once the test's DNS server is about to go away, so no
    // later lookup is aimed at it.
    void TearDown() override { SetMailExchangerNameServer(nullptr, 0); }

    // Converts the UTF-8 literal to the wide form the lookup takes, so the cases can be written as
    // plain strings.
    int Lookup(const char* domain, std::vector<CUtf8String>& hosts)
    {
        return LookupMailExchangers(CUtf8String(domain).GetWide(), hosts);
    }

    DnsTestServer m_dns;
};

TEST_F(MailExchangersTest, ExchangersComeInPreferenceOrderWithTiesInAnswerOrder)
{
    // The preferences 20, 10, 30 and 10 arrive out of order. The expected list sorts them to 10,
    // 10, 20, 30 and keeps a1 before a2 because a1 was added first. The A record in between is not
    // an MX record and must not appear.
    m_dns.AddMx("example.test", 20, "b.mx.example.test");
    m_dns.AddMx("example.test", 10, "a1.mx.example.test");
    m_dns.AddRecord("example.test", DnsTestServer::kTypeA, "\x7f\x00\x00\x01");
    m_dns.AddMx("example.test", 30, "c.mx.example.test");
    m_dns.AddMx("example.test", 10, "a2.mx.example.test");
    m_dns.AddMx("example.test", 0, ""); // "." takes no mail

    std::vector<CUtf8String> hosts;
    // The query spelled in mixed case still finds the records added in lower case, and the host
    // names come back as they were stored.
    EXPECT_EQ(DnsStatus::kSuccess, Lookup("Example.TEST", hosts));
    EXPECT_EQ((std::vector<std::string>{"a1.mx.example.test", "a2.mx.example.test", "b.mx.example.test",
                                        "c.mx.example.test"}),
              Texts(hosts));
}

TEST_F(MailExchangersTest, FailuresReturnTheirStatusAndNoHosts)
{
    m_dns.AddName("nomail.test");
    // A CNAME answer is a successful reply with no MX record in it, which the web-only case
    // expects to give success with an empty list.
    m_dns.AddRecord("web-only.test", DnsTestServer::kTypeCname, DnsTestServer::EncodeName("www.test"));
    const struct
    {
        const char* domain;
        int status;
    } cases[] = {
        {"missing.test", DnsStatus::kNameError}, {"nomail.test", DnsStatus::kNoRecords},
        {"web-only.test", DnsStatus::kSuccess}, // an answer without MX records: nobody to try
        {"", DnsStatus::kInvalidName},           {"a..test", DnsStatus::kInvalidName},
        {"a.test.", DnsStatus::kNameError},
    };
    for (const auto& c : cases)
    {
        // The vector starts non-empty, so each case also proves that a failing or empty lookup
        // clears whatever the caller passed in.
        std::vector<CUtf8String> hosts{CUtf8String("left over")};
        EXPECT_EQ(c.status, Lookup(c.domain, hosts)) << c.domain;
        EXPECT_TRUE(hosts.empty()) << c.domain;
    }
    std::vector<CUtf8String> hosts;
    EXPECT_EQ(DnsStatus::kInvalidName, LookupMailExchangers(nullptr, hosts));
    // A 64-character label is one more than the 63 DNS allows per label, and 2000 characters is
    // far past the limit for a whole name. Both are rejected as invalid names, as are null, empty
    // and doubled-dot names.
    EXPECT_EQ(DnsStatus::kInvalidName, Lookup((std::string(64, 'a') + ".test").c_str(), hosts));
    EXPECT_EQ(DnsStatus::kInvalidName, Lookup(std::string(2000, 'a').c_str(), hosts));
}

// Answers whose records run past the message, loop or point nowhere are refused as a whole.
TEST_F(MailExchangersTest, MalformedAnswersAreRefusedSafely)
{
    using D = DnsTestServer;
    const std::string domain = "bad.test";
    // The answer section starts after the 12-byte header and the question (name, type, class).
    const std::size_t answerStart = 12 + D::EncodeName(domain).size() + 4;
    // Every case shares this record head: owner, type MX, class 1 and a TTL of 300. Only the data
    // length and the data after it vary.
    const std::string mxHead =
        std::string("\xC0\x0C", 2) + D::Bytes16(DnsTestServer::kTypeMx) + D::Bytes16(1) + D::Bytes32(300);
    const std::string preference = D::Bytes16(10);
    // The data length of 2 + 9 covers the 2-byte preference and the 9 bytes of the encoded
    // mx.test: a length byte and label for each of its two parts, plus the closing zero.
    const std::string goodMx = mxHead + D::Bytes16(2 + 9) + preference + D::EncodeName("mx.test");
    // Where the exchanger name of the first answer starts: behind owner, fixed fields and preference.
    const unsigned nameOffset = static_cast<unsigned>(answerStart + mxHead.size() + 2 + 2);
    // The answer count in the header is kept apart from the record bytes, so a count with too few
    // records can be built as well as records cut inside a field. In the loop case the exchanger
    // name is a pointer to nameOffset, its own position, so following it never reaches a label
    // end. 0xC3FF points at offset 1023, well beyond this short reply, and a label length of 63 is
    // followed by a single byte.
    const struct
    {
        const char* name;
        unsigned answerCount;
        std::string records;
    } cases[] = {
        {"answer missing", 1, ""},
        {"more answers than records", 2, goodMx},
        {"record header cut short", 1, mxHead.substr(0, 6)},
        {"data longer than the message", 1, mxHead + D::Bytes16(200) + preference + D::EncodeName("mx.test")},
        {"data too short for an MX", 1, mxHead + D::Bytes16(2) + preference},
        {"name runs past the data", 1, mxHead + D::Bytes16(4) + preference + D::EncodeName("mx.test")},
        {"name unterminated", 1, mxHead + D::Bytes16(6) + preference + std::string(1, '\x05') + "abcd"},
        {"pointer loop", 1, mxHead + D::Bytes16(4) + preference + D::Bytes16(0xC000 | nameOffset)},
        {"pointer past the end", 1, mxHead + D::Bytes16(4) + preference + D::Bytes16(0xC3FF)},
        {"label past the end", 1, mxHead + D::Bytes16(4) + preference + std::string(1, '\x3F') + "a"},
    };
    for (const auto& c : cases)
    {
        // Each case replaces the responder for the domain. The lambda holds its own copies of the
        // count and bytes, and the reply head is built from the incoming query, so only the answer
        // section is malformed.
        m_dns.SetResponder(domain, [count = c.answerCount, records = c.records](const std::string& query) {
            return D::ReplyHead(query, 0, count) + records;
        });
        std::vector<CUtf8String> hosts;
        // One bad record fails the whole answer with kBadPacket and leaves no partial host list
        // behind.
        EXPECT_EQ(DnsStatus::kBadPacket, Lookup(domain.c_str(), hosts)) << c.name;
        EXPECT_TRUE(hosts.empty()) << c.name;
    }
    // The unaltered record must parse, which shows that each failure above comes from its own
    // alteration and not from the shared head.
    m_dns.SetResponder(domain,
                       [goodMx](const std::string& query) { return D::ReplyHead(query, 0, 1) + goodMx; });
    std::vector<CUtf8String> hosts;
    EXPECT_EQ(DnsStatus::kSuccess, Lookup(domain.c_str(), hosts))
        << "the well-formed record the cases start from";
    EXPECT_EQ(std::vector<std::string>{"mx.test"}, Texts(hosts));
}

// Records which hosts were tried; the listed ones accept.
class RecordingConnection final : public ISmtpConnection
{
public:
    explicit RecordingConnection(std::set<std::string> accepting) : m_accepting(std::move(accepting)) {}
    // Records every attempt, then counts as connected only when the host is in the accepting set.
    // An empty host string marks the disconnected state, which IsConnected and GetHost read back.
    bool Connect(const char* host, unsigned timeoutMilliseconds) override
    {
        tried.emplace_back(host);
        timeouts.push_back(timeoutMilliseconds);
        m_host.Assign(m_accepting.count(host) != 0 ? host : "");
        return !m_host.IsEmpty();
    }
    bool IsConnected() const override { return !m_host.IsEmpty(); }
    void Disconnect() override { m_host.Empty(); }
    const CUtf8String& GetHost() const override { return m_host; }

    // These are public so a test can compare the exact order of attempts and the time-out each
    // attempt got.
    std::vector<std::string> tried;
    std::vector<unsigned> timeouts;

private:
    std::set<std::string> m_accepting;
    CUtf8String m_host;
};

TEST_F(MailExchangersTest, ConnectTriesExchangersInOrderUntilOneAccepts)
{
    m_dns.AddMx("three.test", 30, "third.test");
    m_dns.AddMx("three.test", 10, "first.test");
    m_dns.AddMx("three.test", 20, "second.test");
    m_dns.AddName("nomail.test");
    const std::vector<std::string> all{"first.test", "second.test", "third.test"};
    // result is the return value of ConnectToMailExchanger: 1 when some exchanger accepted and 0
    // otherwise. Attempts stop at the first acceptor, so the second case never reaches third.test.
    // A domain with no MX records, or no domain at all, leads to no attempt even though first.test
    // would accept.
    const struct
    {
        const char* domain;
        std::set<std::string> accepting;
        int result;
        std::vector<std::string> tried;
    } cases[] = {
        {"three.test", {"third.test"}, 1, all},
        {"three.test", {"second.test", "third.test"}, 1, {"first.test", "second.test"}},
        {"three.test", {}, 0, all},
        {"nomail.test", {"first.test"}, 0, {}},
        {"missing.test", {"first.test"}, 0, {}},
    };
    for (const auto& c : cases)
    {
        RecordingConnection connection(c.accepting);
        EXPECT_EQ(c.result, ConnectToMailExchanger(connection, CUtf8String(c.domain).GetWide(), 10000))
            << c.domain;
        EXPECT_EQ(c.tried, connection.tried) << c.domain;
        // Every attempt receives the caller's time-out unchanged, not a share of it.
        for (unsigned timeout : connection.timeouts)
            EXPECT_EQ(10000u, timeout);
    }
}

// A TCP port on 127.0.0.1 that refuses: bound, never listening.
class RefusingPort
{
public:
    // Binding with port zero lets the system choose a free port, which getsockname then reads back
    // into m_port. Because listen is never called, connecting to that port is refused.
    RefusingPort()
    {
        m_socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~RefusingPort() { close(m_socket); }
    unsigned short Port() const { return m_port; }

private:
    int m_socket;
    unsigned short m_port;
};

using Clock = std::chrono::steady_clock;

// Each case starts its own server with a scripted greeting and allows 300 ms. Success needs a
// complete last line carrying 220: 220- continuation lines are read past and a bare LF ends a
// line. A 554 reply, a different code on the last line, a line that never ends and silence all
// fail.
TEST(CSocketSmtpConnectionTest, ConnectsOnlyWhenTheServerGreetsInTime)
{
    const struct
    {
        const char* name;
        std::string greeting;
        bool connected;
    } cases[] = {
        {"one line", "220 mx.test ready\r\n", true},
        {"several lines", "220-mx.test\r\n220-welcome\r\n220 ready\r\n", true},
        {"bare code, LF only", "220\n", true},
        {"refusal", "554 no service here\r\n", false},
        {"wrong code in the last line", "220-hello\r\n421 busy\r\n", false},
        {"no line end", "220 ready but never ends the line", false},
        {"silent", "", false},
    };
    for (const auto& c : cases)
    {
        SmtpTestServer server(c.greeting);
        CSocketSmtpConnection connection(static_cast<unsigned short>(server.Port()));
        const auto start = Clock::now();
        EXPECT_EQ(c.connected, connection.Connect("127.0.0.1", 300)) << c.name;
        // The three-second bound shows that the failing cases end at the time-out rather than
        // waiting on the server.
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(3)) << c.name;
        EXPECT_EQ(c.connected, connection.IsConnected()) << c.name;
        // On success GetHost returns the host given to Connect and on failure it is empty. The
        // error text is set exactly when the connection failed.
        EXPECT_EQ(c.connected ? "127.0.0.1" : "", std::string(connection.GetHost().GetString())) << c.name;
        EXPECT_EQ(c.connected, connection.GetErrorText().IsEmpty())
            << c.name << ": " << connection.GetErrorText().GetString();
        // One connection per case shows that Connect makes no second attempt after a bad or
        // missing greeting.
        EXPECT_EQ(1u, server.ConnectionCount()) << c.name;
    }
}

TEST(CSocketSmtpConnectionTest, FailuresSaySoAndDisconnectSaysQuit)
{
    RefusingPort refusing;
    CSocketSmtpConnection refused(refusing.Port());
    EXPECT_FALSE(refused.Connect("127.0.0.1", 5000));
    // A refused connection reports the system's errno value as its error code.
    EXPECT_EQ(ECONNREFUSED, refused.GetErrorCode());

    SmtpTestServer silent("");
    CSocketSmtpConnection waiting(static_cast<unsigned short>(silent.Port()));
    const auto start = Clock::now();
    EXPECT_FALSE(waiting.Connect("127.0.0.1", 200));
    // The call lasts at least the 200 ms it was allowed, so the silent server fails by time-out,
    // reported as ETIMEDOUT.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(200));
    EXPECT_EQ(ETIMEDOUT, waiting.GetErrorCode());

    // A name longer than DNS allows fails in the resolver before any query leaves the machine.
    EXPECT_FALSE(waiting.Connect(std::string(300, 'a').c_str(), 200));
    EXPECT_FALSE(waiting.GetErrorText().IsEmpty());

    SmtpTestServer greeting;
    CSocketSmtpConnection connection(static_cast<unsigned short>(greeting.Port()));
    ASSERT_TRUE(connection.Connect("127.0.0.1", 2000));
    // Disconnect sends QUIT, and the server must receive it within five seconds.
    connection.Disconnect();
    EXPECT_FALSE(connection.IsConnected());
    EXPECT_TRUE(greeting.WaitForReceived("QUIT\r\n", 5000));
}

// Real sockets end to end: the exchangers share one port on three loopback addresses.
TEST_F(MailExchangersTest, SilentExchangerTimesOutRefusingOneIsSkippedAndTheNextGreets)
{
    // Both servers use the silent server's port on different loopback addresses, because one
    // connection object carries one port for every exchanger it tries.
    SmtpTestServer silent("", "127.0.0.2");
    SmtpTestServer greeting(SmtpTestServer::kDefaultGreeting, "127.0.0.4", silent.Port());
    // Nothing listens on 127.0.0.3 at that port.
    m_dns.AddMx("direct.test", 30, "127.0.0.4");
    // The preferences 10, 20 and 30 put the silent address first, the empty one second and the
    // greeting one last, whatever order the records are added in.
    m_dns.AddMx("direct.test", 10, "127.0.0.2");
    m_dns.AddMx("direct.test", 20, "127.0.0.3");

    CSocketSmtpConnection connection(static_cast<unsigned short>(silent.Port()));
    const auto start = Clock::now();
    EXPECT_EQ(1, ConnectToMailExchanger(connection, u"direct.test", 300));
    // Reaching the third exchanger takes at least the full 300 ms, which is spent waiting on the
    // silent one.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(300))
        << "the silent exchanger had its time-out";
    EXPECT_EQ(std::string("127.0.0.4"), connection.GetHost().GetString());
    // Each server saw one connection: the silent one was not retried and the greeting one was
    // reached once.
    EXPECT_EQ(1u, silent.ConnectionCount());
    EXPECT_EQ(1u, greeting.ConnectionCount());
}

} // namespace
