/*
 * Runs one body at a time on its own thread; the running flag lives in a State that the thread's
 * lambda also holds, so the thread can clear it and notify even after a detached object is gone.
 */
#include "ui/core/frame/CFrameThread.h"

#include <chrono>
#include <system_error>
#include <utility>

CFrameThread::CFrameThread() : m_state(std::make_shared<State>()) {}

CFrameThread::~CFrameThread()
{
    // Join(0) only checks. A joinable std::thread must not be destroyed, so a thread still running
    // is detached instead.
    if (!Join(0) && m_thread.joinable())
        m_thread.detach();
}

bool CFrameThread::Start(std::function<void()> body)
{
    {
        std::lock_guard<std::mutex> hold(m_state->lock);
        if (m_state->running)
            return false;
        // Set before the thread exists, so a second Start racing this one is refused.
        m_state->running = true;
    }
    if (m_thread.joinable())
        m_thread.join(); // its body has ended
    try
    {
        m_thread = std::thread([state = m_state, body = std::move(body)]() {
            body();
            std::lock_guard<std::mutex> hold(state->lock);
            state->running = false;
            state->ended.notify_all();
        });
    }
    catch (const std::system_error&)
    {
        std::lock_guard<std::mutex> hold(m_state->lock);
        m_state->running = false;
        return false;
    }
    return true;
}

bool CFrameThread::IsRunning() const
{
    std::lock_guard<std::mutex> hold(m_state->lock);
    return m_state->running;
}

bool CFrameThread::Join(unsigned milliseconds)
{
    {
        std::unique_lock<std::mutex> hold(m_state->lock);
        if (!m_state->ended.wait_for(hold, std::chrono::milliseconds(milliseconds),
                                     [this] { return !m_state->running; }))
            return false;
    }
    if (m_thread.joinable())
        m_thread.join();
    return true;
}
