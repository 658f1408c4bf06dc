/*
 * A mutex-guarded FIFO of frame messages. Post appends under the lock and wakes one waiter.
 * TryTake and WaitTake pop from the front. Close sets a flag that stops later posts and wakes
 * every waiter, while messages already queued stay takeable.
 */
#include "foundation/messaging/CFrameMessageQueue.h"

#include <chrono>

bool CFrameMessageQueue::Post(unsigned message, std::intptr_t wParam, const CUtf8String& text)
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_closed)
            return false;
        m_messages.push_back(CFrameMessage{message, wParam, text});
    }
    // The notification is sent after the lock is released, so the woken reader does not block on
    // the poster's lock.
    m_posted.notify_one();
    return true;
}

std::optional<CFrameMessage> CFrameMessageQueue::TryTake()
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_messages.empty())
        return std::nullopt;
    CFrameMessage next = std::move(m_messages.front());
    m_messages.pop_front();
    return next;
}

std::optional<CFrameMessage> CFrameMessageQueue::WaitTake(unsigned milliseconds)
{
    std::unique_lock<std::mutex> hold(m_lock);
    m_posted.wait_for(hold, std::chrono::milliseconds(milliseconds),
                      [this] { return !m_messages.empty() || m_closed; });
    // Reached by time-out, by Close or by a post, so only a non-empty queue yields a message.
    if (m_messages.empty())
        return std::nullopt;
    CFrameMessage next = std::move(m_messages.front());
    m_messages.pop_front();
    return next;
}

std::size_t CFrameMessageQueue::GetCount() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_messages.size();
}

void CFrameMessageQueue::Close()
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_closed = true;
    }
    m_posted.notify_all();
}
