#include "tests/support/DnsTestServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <stdexcept>

namespace quenlark::test
{

namespace
{

// A DNS header is a 16-bit id, 16-bit flags and four 16-bit counts.
constexpr std::size_t kHeaderSize = 12;

std::string Lower(std::string text)
{
    // Bytes go through unsigned char so values above 127 never reach tolower as negative numbers.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

unsigned Read16(const std::string& bytes, std::size_t at)
{
    // Big-endian: the byte at `at` is the high half; callers make sure `at + 1` is inside the
    // string.
    return (static_cast<unsigned char>(bytes[at]) << 8) | static_cast<unsigned char>(bytes[at + 1]);
}

// The question's name (lower case, labels joined by '.') and where the question ends; false when
// the query has no readable single question.
bool ReadQuestion(const std::string& query, std::string& name, std::size_t& end, unsigned& type)
{
    // Offset 4 holds the question count, which must be exactly one.
    if (query.size() < kHeaderSize || Read16(query, 4) != 1)
        return false;
    std::size_t at = kHeaderSize;
    name.clear();
    while (at < query.size())
    {
        // Each label is a length byte and that many bytes; a zero length is the root and ends the
        // name.
        const unsigned length = static_cast<unsigned char>(query[at++]);
        if (length == 0)
        {
            // Type and class follow the name, two bytes each. Example: "a.b" is 1 'a' 1 'b' 0 from
            // offset 12, so the root is read at 16, `at` becomes 17, type is read there and `end`
            // is 21.
            if (query.size() - at < 4)
                return false;
            type = Read16(query, at);
            end = at + 4;
            // Lower-cased so the lookup matches keys made by Canonical.
            name = Lower(name);
            return true;
        }
        // Lengths above 63 have their top bits set, the form of compression pointers, which this
        // reader refuses, as it does a label running past the end.
        if (length > 63 || query.size() - at < length)
            return false;
        if (!name.empty())
            name += '.';
        name.append(query, at, length);
        at += length;
    }
    return false;
}

// "Example.COM." and "example.com" both become "example.com", the form ReadQuestion gives for the
// wire name.
std::string Canonical(const std::string& name)
{
    std::string lower = Lower(name);
    if (!lower.empty() && lower.back() == '.')
        lower.pop_back();
    return lower;
}

} // namespace

DnsTestServer::DnsTestServer()
{
    m_socket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_socket == -1 || bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        pipe2(m_stopPipe, O_CLOEXEC) != 0)
    {
        if (m_socket != -1)
            close(m_socket);
        // Whatever step failed, the socket is closed if it was opened, and construction throws.
        throw std::runtime_error("DnsTestServer: cannot bind 127.0.0.1");
    }
    m_port = ntohs(address.sin_port);
    // Started last, once the port is known and the pipe exists, since Serve polls both
    // descriptors.
    m_thread = std::thread([this] { Serve(); });
}

DnsTestServer::~DnsTestServer()
{
    // Any one byte on the pipe wakes the poll in Serve and makes it return.
    const char stop = 1;
    (void)!write(m_stopPipe[1], &stop, 1);
    // Joined before the descriptors close, so Serve never polls a closed one.
    m_thread.join();
    close(m_socket);
    close(m_stopPipe[0]);
    close(m_stopPipe[1]);
}

void DnsTestServer::AddName(const std::string& name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // operator[] makes an empty record list, which marks the name as known: NOERROR with no
    // answers.
    m_records[Canonical(name)];
}

void DnsTestServer::AddMx(const std::string& name, unsigned preference, const std::string& exchange)
{
    // MX data is the 16-bit preference followed by the exchange name uncompressed.
    AddRecord(name, kTypeMx, Bytes16(preference) + EncodeName(exchange));
}

void DnsTestServer::AddRecord(const std::string& name, unsigned type, const std::string& data)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_records[Canonical(name)].push_back(Record{type, data});
}

void DnsTestServer::SetResponder(const std::string& name, Responder responder)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_responders[Canonical(name)] = std::move(responder);
}

std::string DnsTestServer::Bytes16(unsigned value)
{
    // Only the low 16 bits of `value` are kept.
    return std::string{static_cast<char>((value >> 8) & 0xFF), static_cast<char>(value & 0xFF)};
}

std::string DnsTestServer::Bytes32(unsigned long value)
{
    return Bytes16(static_cast<unsigned>(value >> 16) & 0xFFFF) +
           Bytes16(static_cast<unsigned>(value & 0xFFFF));
}

std::string DnsTestServer::EncodeName(const std::string& name)
{
    std::string encoded;
    std::size_t start = 0;
    while (start < name.size())
    {
        std::size_t dot = name.find('.', start);
        if (dot == std::string::npos)
            dot = name.size();
        // Example: "mx.a" encodes as 2 'm' 'x' 1 'a' 0; a trailing dot adds no empty label,
        // because `start` then reaches the end and the loop stops.
        encoded += static_cast<char>(dot - start);
        encoded.append(name, start, dot - start);
        start = dot + 1;
    }
    encoded += '\0';
    return encoded;
}

std::string DnsTestServer::ReplyHead(const std::string& query, unsigned responseCode, unsigned answerCount)
{
    std::string name;
    std::size_t end = 0;
    unsigned type = 0;
    if (!ReadQuestion(query, name, end, type))
        return std::string();
    // Response, authoritative, recursion desired copied from the query, recursion available.
    const unsigned flags = 0x8000 | 0x0400 | (Read16(query, 2) & 0x0100) | 0x0080 | (responseCode & 0x0F);
    // The id is the query's first two bytes; then one question, the answer count, zero authority
    // and additional records, and the question bytes copied verbatim, so its name keeps the case
    // the client sent.
    return query.substr(0, 2) + Bytes16(flags) + Bytes16(1) + Bytes16(answerCount) + Bytes16(0) + Bytes16(0) +
           query.substr(kHeaderSize, end - kHeaderSize);
}

std::string DnsTestServer::Answer(const std::string& query)
{
    std::string name;
    std::size_t end = 0;
    unsigned type = 0;
    if (!ReadQuestion(query, name, end, type))
        return std::string();
    // Records and responder are copied out under the lock and used after it is released, so a
    // responder can call back into ReplyHead, and a test may add records meanwhile.
    std::vector<Record> records;
    bool known = false;
    Responder respond;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto responder = m_responders.find(name);
        if (responder != m_responders.end())
            respond = responder->second;
        const auto found = m_records.find(name);
        if (found != m_records.end())
        {
            known = true;
            records = found->second;
        }
    }
    // A responder for the name takes precedence over any records declared for it.
    if (respond)
        return respond(query);
    constexpr unsigned kNameError = 3;
    // The question's type is not consulted: every record declared for the name is answered,
    // whatever type was asked.
    std::string reply = ReplyHead(query, known ? 0 : kNameError, static_cast<unsigned>(records.size()));
    for (const Record& record : records)
    {
        // Owner name as a pointer to the question's name, class IN, five minutes to live.
        reply += std::string("\xC0\x0C", 2) + Bytes16(record.type) + Bytes16(1) + Bytes32(300) +
                 Bytes16(static_cast<unsigned>(record.data.size())) + record.data;
    }
    return reply;
}

void DnsTestServer::Serve()
{
    // 65536 bytes is enough for the largest UDP datagram.
    std::string buffer(65536, '\0');
    while (true)
    {
        pollfd entries[2] = {{m_socket, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
        // A failed poll, such as one interrupted by a signal, is simply tried again.
        if (poll(entries, 2, -1) < 0)
            continue;
        // The stop pipe is checked first, so a stop request ends the loop even while queries are
        // waiting.
        if (entries[1].revents != 0)
            return;
        if ((entries[0].revents & POLLIN) == 0)
            continue;
        sockaddr_in peer{};
        socklen_t peerLength = sizeof peer;
        const ssize_t got = recvfrom(m_socket, buffer.data(), buffer.size(), 0,
                                     reinterpret_cast<sockaddr*>(&peer), &peerLength);
        if (got <= 0)
            continue;
        // Counted before answering, so queries that get no reply are counted too.
        ++m_queries;
        const std::string reply = Answer(buffer.substr(0, static_cast<std::size_t>(got)));
        // An empty reply, from an unreadable query or a responder, sends nothing, and the client
        // is left waiting.
        if (!reply.empty())
            sendto(m_socket, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&peer), peerLength);
    }
}

} // namespace quenlark::test
