#pragma once

// For code that must refuse a FIFO without waiting for a writer: runs `work` on a thread and tells
// whether it ended on its own. Work still waiting after the limit is let go (a writer opens the FIFO
// and closes it at once), so a faulty build fails the test instead of hanging it.

#include "tests/support/WaitFor.h"

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace quenlark::test
{

template <typename Work>
bool EndsWithoutAWriter(const std::string& fifo, Work work,
                        std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    std::atomic<bool> ended{false};
    std::thread worker([&] {
        work();
        ended = true;
    });
    const bool endedAlone = WaitFor([&] { return ended.load(); }, limit);
    while (!ended)
    {
        // Succeeds once a reader waits on the FIFO; its end reaches the reader as end of file.
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    worker.join();
    return endedAlone;
}

} // namespace quenlark::test
