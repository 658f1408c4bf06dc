/*
 * Holds server threads at one shared gate: each held route calls State::Hold, which counts the
 * arrival, raises the held count and sleeps until Open sets the flag or kLongestHold passes. Every
 * handler copies the shared_ptr to State, so a thread still leaving Hold keeps State alive after
 * the gate is gone.
 */
#include "tests/support/ResponseGate.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace quenlark::test
{

struct ResponseGate::State
{
    void Hold()
    {
        std::unique_lock<std::mutex> hold(lock);
        // arrivals never goes down, so it also counts requests that have left; held counts only
        // those inside now.
        ++arrivals;
        mostHeld = std::max(mostHeld, ++held);
        changed.notify_all();
        // Timeout and opening both let the request go on to answer; open is never reset, so
        // requests after Open pass at once.
        changed.wait_for(hold, kLongestHold, [this] { return open; });
        --held;
        changed.notify_all();
    }

    template <typename Condition> bool WaitUntil(std::chrono::milliseconds limit, Condition condition)
    {
        std::unique_lock<std::mutex> hold(lock);
        return changed.wait_for(hold, limit, condition);
    }

    std::mutex lock;
    std::condition_variable changed;
    bool open = false;
    int arrivals = 0;
    int held = 0;
    int mostHeld = 0;
};

ResponseGate::ResponseGate() : m_state(std::make_shared<State>()) {}

ResponseGate::~ResponseGate()
{
    // Releases every thread still in Hold, so the server can stop its threads.
    Open();
}

HttpTestServer::Handler ResponseGate::Holding(HttpTestServer::Handler answer) const
{
    return [state = m_state, answer = std::move(answer)](const httplib::Request& request,
                                                         httplib::Response& response) {
        state->Hold();
        answer(request, response);
    };
}

HttpTestServer::Handler ResponseGate::Holding(const std::string& body, const std::string& contentType) const
{
    return Holding([body, contentType](const httplib::Request&, httplib::Response& response) {
        response.set_content(body, contentType);
    });
}

HttpTestServer::Handler ResponseGate::HoldingAfter(std::size_t sentAtOnce, std::size_t size,
                                                   const std::string& contentType) const
{
    return [state = m_state, sentAtOnce, size, contentType](const httplib::Request&,
                                                            httplib::Response& response) {
        response.set_content_provider(
            size, contentType,
            [state, sentAtOnce](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                // With sentAtOnce 100000, the calls at offsets 0 and 65536 pass and the one at
                // 131072 waits, as does every later call.
                if (offset >= sentAtOnce)
                    state->Hold();
                // At most 64 KiB per call and never more than `length`.
                const std::string block(std::min<std::size_t>(length, 64 * 1024), 'e');
                return sink.write(block.data(), block.size());
            });
    };
}

void ResponseGate::Open()
{
    std::lock_guard<std::mutex> hold(m_state->lock);
    m_state->open = true;
    m_state->changed.notify_all();
}

bool ResponseGate::WaitForArrivals(int count, std::chrono::milliseconds limit) const
{
    return m_state->WaitUntil(limit, [&] { return m_state->arrivals >= count; });
}

bool ResponseGate::WaitForHeld(int count, std::chrono::milliseconds limit) const
{
    // An exact match: with count 0 this waits until all held requests have left.
    return m_state->WaitUntil(limit, [&] { return m_state->held == count; });
}

int ResponseGate::GetArrivals() const
{
    std::lock_guard<std::mutex> hold(m_state->lock);
    return m_state->arrivals;
}

int ResponseGate::GetMostHeld() const
{
    std::lock_guard<std::mutex> hold(m_state->lock);
    return m_state->mostHeld;
}

} // namespace quenlark::test
