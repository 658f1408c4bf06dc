#pragma once

// A loopback HTTP server for tests: listens on 127.0.0.1 with an ephemeral port from construction
// until destruction, answers each request by the route a test declared for its method and path, and
// records every request it received (before answering it, so a test that has its answer can read
// the hit). Requests no route matches go to the fallback (404 unless set). The HTTPS flavour uses a
// throwaway self-signed certificate for 127.0.0.1, which no system CA vouches for.
//
// Debian builds cpp-httplib as a library with these options; the header must see the same ones.
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#ifndef CPPHTTPLIB_ZLIB_SUPPORT
#define CPPHTTPLIB_ZLIB_SUPPORT
#endif
#ifndef CPPHTTPLIB_BROTLI_SUPPORT
#define CPPHTTPLIB_BROTLI_SUPPORT
#endif
#include <httplib.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace quenlark::test
{

struct HttpHit
{
    std::string method;
    std::string target; // request target as sent (absolute through a proxy), query included
    std::string path;   // decoded path without the query
    httplib::Headers headers;
    std::string body;

    // Value of a request header (names compare without case); empty when absent.
    std::string Header(const std::string& name) const;
    bool HasHeader(const std::string& name) const;
};

class HttpTestServer
{
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
    enum class Scheme
    {
        Http,
        Https
    };

    explicit HttpTestServer(Scheme scheme = Scheme::Http);
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    // Declares the answer to a method and an exact path (HEAD requests use the GET route); a later
    // declaration for the same pair replaces the earlier one. Routes may be declared at any time.
    void On(const std::string& method, const std::string& path, Handler handler);
    void Get(const std::string& path, Handler handler) { On("GET", path, std::move(handler)); }
    void Post(const std::string& path, Handler handler) { On("POST", path, std::move(handler)); }
    // A GET route answering with a fixed body.
    void ServeText(const std::string& path, const std::string& body,
                   const std::string& contentType = "text/plain");
    // A GET route answering with `chunk` over and over without a length (chunked) until the client
    // goes: a body without end.
    void ServeEndless(const std::string& path, const std::string& chunk);
    // A GET route answering with `body` and its Content-Length, `bytesPerSecond` bytes at a time
    // once a second: a server that trickles.
    void ServeTrickle(const std::string& path, const std::string& body, std::size_t bytesPerSecond);
    // Answers every request that no route matches.
    void SetFallback(Handler handler);

    int Port() const { return m_port; }
    // "http://127.0.0.1:<port>" (or https)
    std::string BaseUrl() const;
    // BaseUrl() followed by `path` (which starts with "/").
    std::string Url(const std::string& path) const;

    std::vector<HttpHit> Hits() const;
    // Hits on a path (query ignored).
    std::vector<HttpHit> HitsFor(const std::string& path) const;
    std::size_t HitCount(const std::string& path) const { return HitsFor(path).size(); }
    void ClearHits();

private:
    void Dispatch(const httplib::Request& request, httplib::Response& response);

    Scheme m_scheme;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = -1;
    mutable std::mutex m_mutex;
    std::map<std::pair<std::string, std::string>, Handler> m_routes;
    Handler m_fallback;
    std::vector<HttpHit> m_hits;
    std::atomic<bool> m_stopping{false}; // ends slow answers when the server goes
};

// A route that wants HTTP basic authentication: `body` for a request whose Authorization header is
// `authorization`, else 401 with a Basic challenge and an error page.
HttpTestServer::Handler RequiringAuthorization(const std::string& authorization, const std::string& body);

} // namespace quenlark::test
