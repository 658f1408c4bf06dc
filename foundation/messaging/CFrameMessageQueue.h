#pragma once

#include "foundation/messaging/IFrameMessagePort.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

// The frame's message port as a queue: workers post from any thread, the window layer drains it on
// its own thread, and tests read it directly.
class CFrameMessageQueue final : public IFrameMessagePort
{
public:
    using IFrameMessagePort::Post;
    bool Post(unsigned message, std::intptr_t wParam, const CUtf8String& text) override;

    // The oldest message, or nothing when the queue is empty.
    std::optional<CFrameMessage> TryTake();
    // Waits up to `milliseconds` for a message.
    std::optional<CFrameMessage> WaitTake(unsigned milliseconds);
    std::size_t GetCount() const;

    // After Close, Post refuses and waiting readers return at once; what is queued can still be taken.
    void Close();

private:
    mutable std::mutex m_lock;
    std::condition_variable m_posted;
    std::deque<CFrameMessage> m_messages;
    bool m_closed = false;
};
