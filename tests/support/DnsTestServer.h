#pragma once

// A loopback DNS server for tests: answers UDP queries on 127.0.0.1 (ephemeral port) from the
// records a test declares, from construction until destruction. Names compare without regard to
// case. Every record declared for a name is in the answer section of every query for that name,
// in the order declared; a name declared with AddName but no records answers NOERROR with no
// answers ("no data"); any other name answers NXDOMAIN ("no such name"). A responder set for a
// name builds the whole reply itself, for answers that are cut short or built to mislead.

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quenlark::test
{

class DnsTestServer
{
public:
    // Gets the raw query, returns the raw reply (nothing is sent when it is empty).
    using Responder = std::function<std::string(const std::string& query)>;

    static constexpr unsigned kTypeA = 1;
    static constexpr unsigned kTypeCname = 5;
    static constexpr unsigned kTypeMx = 15;

    DnsTestServer();
    ~DnsTestServer();
    DnsTestServer(const DnsTestServer&) = delete;
    DnsTestServer& operator=(const DnsTestServer&) = delete;

    void AddName(const std::string& name);
    void AddMx(const std::string& name, unsigned preference, const std::string& exchange);
    // Any record: `data` is its raw RDATA.
    void AddRecord(const std::string& name, unsigned type, const std::string& data);
    void SetResponder(const std::string& name, Responder responder);

    int Port() const { return m_port; }
    std::size_t QueryCount() const { return m_queries.load(); }

    // For responders: a reply header (the query's id, the given response code and answer count)
    // followed by the query's question. Empty when the query cannot be read.
    static std::string ReplyHead(const std::string& query, unsigned responseCode, unsigned answerCount);
    // A name as uncompressed labels ending in the root label.
    static std::string EncodeName(const std::string& name);
    // Big-endian 16 and 32 bits.
    static std::string Bytes16(unsigned value);
    static std::string Bytes32(unsigned long value);

private:
    struct Record
    {
        unsigned type;
        std::string data;
    };

    void Serve();
    std::string Answer(const std::string& query);

    int m_socket = -1;
    int m_stopPipe[2] = {-1, -1};
    int m_port = 0;
    std::thread m_thread;
    std::atomic<std::size_t> m_queries{0};
    std::mutex m_mutex;
    std::map<std::string, std::vector<Record>> m_records;
    std::map<std::string, Responder> m_responders;
};

} // namespace quenlark::test
