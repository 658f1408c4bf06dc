/*
 * Forwards absolute-form requests to loopback origins. The wrapped server declares no routes, so
 * every request reaches the static Forward through its fallback after the server has recorded it
 * as a hit. Forward parses the target into host, port and path, rebuilds the request without
 * hop-by-hop headers, sends it with a fresh httplib client, and copies the origin's status,
 * headers and body into the reply.
 */
#include "tests/support/HttpTestProxy.h"

#include <strings.h>

namespace quenlark::test
{

namespace
{

// Names compare without case; Content-Length and Host are dropped along with the hop-by-hop
// headers, so each leg carries its own.
bool IsHopByHop(const std::string& name)
{
    static const char* const kNames[] = {"Connection",
                                         "Keep-Alive",
                                         "Proxy-Authorization",
                                         "Proxy-Connection",
                                         "Transfer-Encoding",
                                         "Content-Length",
                                         "Host",
                                         "TE",
                                         "Upgrade"};
    for (const char* hop : kNames)
    {
        if (strcasecmp(name.c_str(), hop) == 0)
            return true;
    }
    return false;
}

} // namespace

HttpTestProxy::HttpTestProxy()
{
    m_server.SetFallback(&HttpTestProxy::Forward);
}

void HttpTestProxy::Forward(const httplib::Request& request, httplib::Response& response)
{
    const std::string prefix = "http://";
    const std::string& target = request.target;
    // An origin-form target such as "/x", or an https URL, gets 400.
    if (target.compare(0, prefix.size(), prefix) != 0)
    {
        response.status = 400;
        return;
    }
    const std::size_t slash = target.find('/', prefix.size());
    const std::string authority =
        target.substr(prefix.size(), slash == std::string::npos ? std::string::npos : slash - prefix.size());
    const std::string rest = slash == std::string::npos ? "/" : target.substr(slash);
    // With no colon, substr(0, npos) keeps the whole authority as the host and the port defaults
    // to 80.
    const std::size_t colon = authority.rfind(':');
    const std::string host = authority.substr(0, colon);
    const int port = colon == std::string::npos ? 80 : std::atoi(authority.c_str() + colon + 1);
    if (host != "127.0.0.1" && host != "localhost")
    {
        response.status = 502; // never leave the machine
        return;
    }

    httplib::Client client(host, port);
    // The path is passed on exactly as the client sent it, with no second encoding.
    client.set_url_encode(false);
    httplib::Request upstream;
    upstream.method = request.method;
    upstream.path = rest;
    upstream.body = request.body;
    for (const auto& [name, value] : request.headers)
    {
        if (!IsHopByHop(name))
            upstream.headers.emplace(name, value);
    }
    if (request.has_header("Content-Type") == false && !request.body.empty())
        upstream.headers.emplace("Content-Type", "application/octet-stream");
    const httplib::Result result = client.send(upstream);
    // An origin that cannot be reached or does not answer yields 502.
    if (!result)
    {
        response.status = 502;
        return;
    }
    response.status = result->status;
    for (const auto& [name, value] : result->headers)
    {
        // Content-Type is skipped here because set_content writes it from the origin's value,
        // which is empty when the origin sent none.
        if (!IsHopByHop(name) && strcasecmp(name.c_str(), "Content-Type") != 0)
            response.headers.emplace(name, value);
    }
    response.set_content(result->body, result->get_header_value("Content-Type").c_str());
}

} // namespace quenlark::test
