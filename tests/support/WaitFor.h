#pragma once

#include <chrono>
#include <thread>

namespace quenlark::test
{

// Polls `condition` until it holds or `limit` has passed; whether it held. The limit only matters
// when a test is failing, so it is generous.
template <typename Condition>
bool WaitFor(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(30))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace quenlark::test
