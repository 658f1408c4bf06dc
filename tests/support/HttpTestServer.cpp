/*
 * Runs one cpp-httplib server, plain or TLS, on a background thread bound to loopback. A regex
 * catch-all for each of six methods sends every request to Dispatch, which records a hit and picks
 * a handler from the mutex-guarded route table, or the fallback. The route helpers wrap On with
 * canned handlers. The destructor sets m_stopping before stopping, so the streaming handlers end
 * quickly and the join does not wait on them.
 */
#include "tests/support/HttpTestServer.h"

#include "tests/support/LoopbackBind.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <stdexcept>
#include <strings.h>

#include <openssl/evp.h>
#include <openssl/x509.h>

namespace quenlark::test
{

namespace
{

// Deleters that let unique_ptr free OpenSSL objects on every exit path, throws included.
struct PkeyFree
{
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct X509Free
{
    void operator()(X509* cert) const { X509_free(cert); }
};

// A one-day self-signed certificate for 127.0.0.1 on a fresh P-256 key.
std::unique_ptr<httplib::Server> MakeTlsServer()
{
    std::unique_ptr<EVP_PKEY, PkeyFree> key(EVP_EC_gen("P-256"));
    std::unique_ptr<X509, X509Free> cert(X509_new());
    if (!key || !cert)
        throw std::runtime_error("HttpTestServer: cannot create a key");
    // Version value 2 means X.509 v3; the serial comes from the current time.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), static_cast<long>(std::time(nullptr)));
    // Valid from a minute before now, so a slightly late client clock still accepts it, until a
    // day later.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 60 * 60);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    // The issuer is the subject itself and the certificate is signed with its own key, which makes
    // it self-signed.
    X509_set_issuer_name(cert.get(), name);
    X509_set_pubkey(cert.get(), key.get());
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0)
        throw std::runtime_error("HttpTestServer: cannot sign the certificate");
    auto server = std::make_unique<httplib::SSLServer>(cert.get(), key.get());
    if (!server->is_valid())
        throw std::runtime_error("HttpTestServer: TLS set-up failed");
    return server;
}

} // namespace

// Returns the first header matching without case; HasHeader tells an absent header from one
// present but empty.
std::string HttpHit::Header(const std::string& name) const
{
    for (const auto& [key, value] : headers)
    {
        if (strcasecmp(key.c_str(), name.c_str()) == 0)
            return value;
    }
    return std::string();
}

bool HttpHit::HasHeader(const std::string& name) const
{
    for (const auto& entry : headers)
    {
        if (strcasecmp(entry.first.c_str(), name.c_str()) == 0)
            return true;
    }
    return false;
}

HttpTestServer::HttpTestServer(Scheme scheme)
    : m_scheme(scheme),
      m_server(scheme == Scheme::Https ? MakeTlsServer() : std::make_unique<httplib::Server>())
{
    // Keep-alive connections left by a client must not hold up the stop for long.
    m_server->set_keep_alive_timeout(1);
    const auto dispatch = [this](const httplib::Request& request, httplib::Response& response) {
        Dispatch(request, response);
    };
    // One catch-all per method; the routes themselves live in our own table so that a test may add
    // them while the server runs.
    m_server->Get(".*", dispatch);
    m_server->Post(".*", dispatch);
    m_server->Put(".*", dispatch);
    m_server->Patch(".*", dispatch);
    m_server->Delete(".*", dispatch);
    m_server->Options(".*", dispatch);

    // A port of zero or below means the bind failed.
    m_port = BindLoopback(*m_server);
    if (m_port <= 0)
        throw std::runtime_error("HttpTestServer: cannot bind 127.0.0.1");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // stop() is ignored until the accept loop runs, so wait for it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits up to 10 seconds and goes on even if the loop has not started.
    while (!m_server->is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

HttpTestServer::~HttpTestServer()
{
    // Set before stop() so the content providers return false and release their connections.
    m_stopping = true;
    m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
}

// Routes match the exact (method, path) pair with no patterns; the lock lets tests add routes
// while requests are served.
void HttpTestServer::On(const std::string& method, const std::string& path, Handler handler)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_routes[{method, path}] = std::move(handler);
}

void HttpTestServer::ServeText(const std::string& path, const std::string& body,
                               const std::string& contentType)
{
    // body and contentType are captured by value, so the caller's strings need not outlive the
    // route.
    Get(path, [body, contentType](const httplib::Request&, httplib::Response& response) {
        response.set_content(body, contentType.c_str());
    });
}

void HttpTestServer::ServeEndless(const std::string& path, const std::string& chunk)
{
    Get(path, [this, chunk](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider(
            "application/octet-stream", [this, chunk](std::size_t, httplib::DataSink& sink) {
                // Returning false, once stopping or once a write fails because the client has
                // gone, ends the endless body.
                return !m_stopping && sink.write(chunk.data(), chunk.size());
            });
    });
}

void HttpTestServer::ServeTrickle(const std::string& path, const std::string& body,
                                  std::size_t bytesPerSecond)
{
    Get(path, [this, body, bytesPerSecond](const httplib::Request&, httplib::Response& response) {
        // Passing the total size gives the reply a Content-Length. Each call waits about one
        // second in twenty 50 ms steps, then writes at most bytesPerSecond bytes from offset. A
        // 10-byte body at 4 bytes per second goes out as 4, 4 and 2 bytes over about three
        // seconds.
        response.set_content_provider(
            body.size(), "application/octet-stream",
            [this, body, bytesPerSecond](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                // In short steps, so that the server's end is not held up by a second.
                for (int step = 0; step < 20 && !m_stopping; ++step)
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                return !m_stopping && sink.write(body.data() + offset, std::min(length, bytesPerSecond));
            });
    });
}

void HttpTestServer::SetFallback(Handler handler)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fallback = std::move(handler);
}

std::string HttpTestServer::BaseUrl() const
{
    return std::string(m_scheme == Scheme::Https ? "https" : "http") +
           "://127.0.0.1:" + std::to_string(m_port);
}

std::string HttpTestServer::Url(const std::string& path) const
{
    return BaseUrl() + path;
}

std::vector<HttpHit> HttpTestServer::Hits() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_hits;
}

// Compares the decoded path exactly, so a query string never affects the match.
std::vector<HttpHit> HttpTestServer::HitsFor(const std::string& path) const
{
    std::vector<HttpHit> found;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const HttpHit& hit : m_hits)
    {
        if (hit.path == path)
            found.push_back(hit);
    }
    return found;
}

void HttpTestServer::ClearHits()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_hits.clear();
}

// The hit is recorded and the handler copied while the lock is held, and the handler runs after it
// is released, so a handler may call On or Hits without deadlock. A HEAD request is looked up
// under GET.
void HttpTestServer::Dispatch(const httplib::Request& request, httplib::Response& response)
{
    Handler handler;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_hits.push_back(
            HttpHit{request.method, request.target, request.path, request.headers, request.body});
        const std::string method = request.method == "HEAD" ? "GET" : request.method;
        auto route = m_routes.find({method, request.path});
        if (route != m_routes.end())
            handler = route->second;
        else
            handler = m_fallback;
    }
    if (handler)
        handler(request, response);
    else
        response.status = 404;
}

HttpTestServer::Handler RequiringAuthorization(const std::string& authorization, const std::string& body)
{
    return [authorization, body](const httplib::Request& request, httplib::Response& response) {
        // The header must equal the expected value exactly; any other value or no header gets the
        // challenge.
        if (request.get_header_value("Authorization") == authorization)
        {
            response.set_content(body, "text/plain");
            return;
        }
        response.status = 401;
        response.set_header("WWW-Authenticate", "Basic realm=\"members\"");
        response.set_content("401 error page", "text/html");
    };
}

} // namespace quenlark::test
