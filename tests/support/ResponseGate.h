#pragma once

// Holds a loopback server's answers until the test opens the gate: a route (or a body that streams)
// waits in Hold, and the test waits for the requests to arrive, checks what happens meanwhile and
// opens. What the server's threads wait on is shared with them, so one still waking from the gate
// after the test has returned touches nothing the test freed; the gate opens when it goes, so
// every way out of a test lets the server stop. Declare it after the server it holds (or in the
// test body), so that it opens before the server waits for its threads.

#include "tests/support/HttpTestServer.h"

#include <chrono>
#include <cstddef>
#include <memory>

namespace quenlark::test
{

class ResponseGate
{
public:
    // How long a held request waits at most: a test that never opens its gate still ends.
    static constexpr std::chrono::seconds kLongestHold{60};

    ResponseGate();
    // Opens the gate.
    ~ResponseGate();
    ResponseGate(const ResponseGate&) = delete;
    ResponseGate& operator=(const ResponseGate&) = delete;

    // A route that waits at the gate, then answers as `answer` does.
    HttpTestServer::Handler Holding(HttpTestServer::Handler answer) const;
    // A route that waits at the gate, then answers with the body.
    HttpTestServer::Handler Holding(const std::string& body, const std::string& contentType) const;
    // A route that answers with `size` bytes of filler (with their length), the first `sentAtOnce`
    // of them at once and the rest once the gate opens: a transfer that stays in progress.
    HttpTestServer::Handler HoldingAfter(std::size_t sentAtOnce, std::size_t size,
                                         const std::string& contentType) const;

    void Open();
    // Until `count` requests have arrived at the gate in all; whether they did within the limit.
    bool WaitForArrivals(int count, std::chrono::milliseconds limit = std::chrono::seconds(30)) const;
    // Until exactly `count` requests wait at the gate.
    bool WaitForHeld(int count, std::chrono::milliseconds limit = std::chrono::seconds(30)) const;
    // Requests that arrived at the gate so far, and the most that waited at once.
    int GetArrivals() const;
    int GetMostHeld() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace quenlark::test
