#pragma once

// A minimal forwarding HTTP proxy on 127.0.0.1 for tests: it accepts absolute-form requests
// ("GET http://127.0.0.1:<port>/path HTTP/1.1"), records them, and forwards them to the origin.
// Only loopback origins are served (others get 502), and there is no CONNECT tunnelling.

#include "tests/support/HttpTestServer.h"

namespace quenlark::test
{

class HttpTestProxy
{
public:
    HttpTestProxy();

    int Port() const { return m_server.Port(); }
    // Requests the proxy received; their targets are the absolute URLs asked for.
    std::vector<HttpHit> Hits() const { return m_server.Hits(); }

private:
    static void Forward(const httplib::Request& request, httplib::Response& response);

    HttpTestServer m_server;
};

} // namespace quenlark::test
