#include "web/MailExchangers.h"

#include <arpa/inet.h>
#include <arpa/nameser.h>
#include <netdb.h>
#include <netinet/in.h>
#include <resolv.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>

namespace
{

std::mutex g_nameServerLock;
std::optional<sockaddr_in> g_nameServer;

// The largest DNS message there is: an answer never has to be cut to fit.
constexpr int kAnswerBufferSize = 65536;

struct Exchanger
{
    unsigned preference;
    CUtf8String name;
};

std::optional<sockaddr_in> GetNameServerOverride()
{
    std::lock_guard<std::mutex> hold(g_nameServerLock);
    return g_nameServer;
}

// The status of a query the resolver refused to hand back. The header is read only when the
// buffer holds a response (the query bit is set), which the resolver leaves when a server answered
// with an error.
int StatusOfFailedQuery(const unsigned char* answer, int resolverError)
{
    const bool isResponse = (answer[2] & 0x80) != 0;
    const int responseCode = answer[3] & 0x0F;
    switch (resolverError)
    {
    case HOST_NOT_FOUND:
        return DnsStatus::kNameError;
    case NO_DATA:
        return DnsStatus::kNoRecords;
    case TRY_AGAIN:
        return isResponse && responseCode == ns_r_servfail ? DnsStatus::kServerFailure : DnsStatus::kTimeout;
    case NO_RECOVERY:
        if (isResponse &&
            (responseCode == ns_r_formerr || responseCode == ns_r_notimpl || responseCode == ns_r_refused))
            return 9000 + responseCode;
        return DnsStatus::kServerFailure;
    default:
        return DnsStatus::kServerFailure;
    }
}

// Reads the MX records of the answer section in answer order. Every length and name is checked
// against the end of the message: the answer comes from the network and may be cut short or built
// to mislead. Any such fault makes the whole answer unusable.
int ParseMxAnswer(const unsigned char* message, int length, std::vector<Exchanger>& exchangers)
{
    if (length < HFIXEDSZ)
        return DnsStatus::kBadPacket;
    const unsigned char* const end = message + length;
    const unsigned questions = ns_get16(message + 4);
    const unsigned answers = ns_get16(message + 6);
    const unsigned char* cursor = message + HFIXEDSZ;

    for (unsigned i = 0; i < questions; ++i)
    {
        const int nameLength = dn_skipname(cursor, end);
        if (nameLength < 0 || end - (cursor + nameLength) < QFIXEDSZ)
            return DnsStatus::kBadPacket;
        cursor += nameLength + QFIXEDSZ;
    }
    for (unsigned i = 0; i < answers; ++i)
    {
        const int nameLength = dn_skipname(cursor, end);
        if (nameLength < 0 || end - (cursor + nameLength) < RRFIXEDSZ)
            return DnsStatus::kBadPacket;
        cursor += nameLength;
        const unsigned type = ns_get16(cursor);
        const unsigned dataLength = ns_get16(cursor + 8);
        cursor += RRFIXEDSZ;
        if (end - cursor < static_cast<long>(dataLength))
            return DnsStatus::kBadPacket;
        const unsigned char* const data = cursor;
        cursor += dataLength;
        if (type != ns_t_mx)
            continue;

        char name[NS_MAXDNAME];
        if (dataLength < 3)
            return DnsStatus::kBadPacket;
        const int expanded = dn_expand(message, end, data + 2, name, sizeof name);
        if (expanded < 0 || static_cast<unsigned>(expanded) > dataLength - 2)
            return DnsStatus::kBadPacket;
        // "." as the exchanger says the domain accepts no mail.
        if (name[0] == '\0')
            continue;
        exchangers.push_back(Exchanger{ns_get16(data), CUtf8String(name)});
    }
    return DnsStatus::kSuccess;
}

} // namespace

void SetMailExchangerNameServer(const char* address, unsigned short port)
{
    std::lock_guard<std::mutex> hold(g_nameServerLock);
    g_nameServer.reset();
    if (address == nullptr)
        return;
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(port);
    if (inet_pton(AF_INET, address, &server.sin_addr) == 1)
        g_nameServer = server;
}

int LookupMailExchangers(const char16_t* domain, std::vector<CUtf8String>& hosts)
{
    hosts.clear();
    if (domain == nullptr)
        return DnsStatus::kInvalidName;
    const CUtf8String name(domain);
    // Empty, too long, or with an empty or over-long label: no query could carry it.
    unsigned char wireName[NS_MAXCDNAME];
    if (name.IsEmpty() || name.GetLength() >= NS_MAXDNAME ||
        ns_name_pton(name.GetString(), wireName, sizeof wireName) < 0)
        return DnsStatus::kInvalidName;

    // A resolver state of our own per call: look-ups may run on several threads at once.
    auto state = std::make_unique<std::remove_pointer_t<res_state>>(); // zeroed, as res_ninit expects
    if (res_ninit(state.get()) != 0)
        return DnsStatus::kServerFailure;
    if (const std::optional<sockaddr_in> server = GetNameServerOverride())
    {
        state->nsaddr_list[0] = *server;
        state->nscount = 1;
    }
    auto answer = std::make_unique<unsigned char[]>(kAnswerBufferSize); // zeroed: see StatusOfFailedQuery
    int length = res_nquery(state.get(), name.GetString(), ns_c_in, ns_t_mx, answer.get(), kAnswerBufferSize);
    const int resolverError = state->res_h_errno;
    res_nclose(state.get());
    if (length < 0)
        return StatusOfFailedQuery(answer.get(), resolverError);
    // The resolver reports the full length of an answer it had to cut.
    length = std::min(length, kAnswerBufferSize);

    std::vector<Exchanger> exchangers;
    const int status = ParseMxAnswer(answer.get(), length, exchangers);
    if (status != DnsStatus::kSuccess)
        return status;
    std::stable_sort(exchangers.begin(), exchangers.end(),
                     [](const Exchanger& a, const Exchanger& b) { return a.preference < b.preference; });
    for (Exchanger& exchanger : exchangers)
        hosts.push_back(std::move(exchanger.name));
    return DnsStatus::kSuccess;
}

int ConnectToMailExchanger(ISmtpConnection& connection, const char16_t* domain, unsigned timeoutMilliseconds)
{
    std::vector<CUtf8String> hosts;
    if (LookupMailExchangers(domain, hosts) != DnsStatus::kSuccess)
        return 0;
    for (const CUtf8String& host : hosts)
    {
        if (connection.Connect(host.GetString(), timeoutMilliseconds))
            return 1;
    }
    return 0;
}
