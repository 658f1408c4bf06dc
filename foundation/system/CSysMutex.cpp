/*
 * Builds an owner-tracked mutex from a std::mutex, a condition variable and an atomic owner id,
 * where 0 means free. Each lock call first returns true when the caller already owns the mutex.
 * Otherwise it takes m_guard and waits in Acquire until the owner is 0. Unlock clears the owner
 * under m_guard and wakes one waiter. State and error code are atomics, readable without the
 * guard.
 */
#include "foundation/system/CSysMutex.h"

#include <chrono>

CSysMutex::CSysMutex() : CSysMutex("Win32-Mutex") {}

CSysMutex::CSysMutex(const char* name)
    : m_name(name), m_state(kStateUnknown), m_errorCode(kErrorNone), m_owner(0)
{
}

CSysMutex::~CSysMutex() = default;

// Takes the mutex for `self` once it is free; a negative time-out waits without limit.
bool CSysMutex::Acquire(std::unique_lock<std::mutex>& lock, CSysThread::ThreadId self, long timeoutMs)
{
    // Checked under m_guard, which every change of m_owner also holds, so two waiters cannot both
    // see the mutex free and both store themselves.
    auto isFree = [this] { return m_owner.load() == 0; };
    if (timeoutMs < 0)
        m_released.wait(lock, isFree);
    else if (!m_released.wait_for(lock, std::chrono::milliseconds(timeoutMs), isFree))
        return false;
    m_owner.store(self);
    return true;
}

bool CSysMutex::Lock()
{
    m_errorCode.store(kErrorNone);
    const CSysThread::ThreadId self = CSysThread::GetCurrentThreadId();
    // Read without m_guard: only this thread ever stores or clears its own id, so a match cannot
    // be stale.
    if (m_owner.load() == self)
        return true;
    std::unique_lock lock(m_guard);
    Acquire(lock, self, -1);
    m_state.store(kStateLocked);
    return true;
}

bool CSysMutex::Lock(long milliseconds, long nanoseconds)
{
    m_errorCode.store(kErrorNone);
    const CSysThread::ThreadId self = CSysThread::GetCurrentThreadId();
    if (m_owner.load() == self)
        return true;
    // Example: 5 ms and 2,500,000 ns give 7 ms, and sub-millisecond remainders are dropped. A
    // negative total becomes 0, which checks once without waiting.
    long timeout = milliseconds + nanoseconds / 1000000;
    if (timeout < 0)
        timeout = 0;
    std::unique_lock lock(m_guard);
    m_state.store(kStateTimedWait);
    if (!Acquire(lock, self, timeout))
    {
        m_errorCode.store(kErrorWait);
        m_state.store(kStateUnknown);
        return false;
    }
    m_state.store(kStateLocked);
    return true;
}

bool CSysMutex::TryLock()
{
    m_errorCode.store(kErrorNone);
    const CSysThread::ThreadId self = CSysThread::GetCurrentThreadId();
    if (m_owner.load() == self)
        return true;
    std::unique_lock lock(m_guard);
    if (!Acquire(lock, self, 0))
    {
        m_errorCode.store(kErrorWait);
        m_state.store(kStateUnknown);
        return false;
    }
    m_state.store(kStateLocked);
    return true;
}

int CSysMutex::Unlock()
{
    const CSysThread::ThreadId self = CSysThread::GetCurrentThreadId();
    {
        std::lock_guard lock(m_guard);
        if (m_owner.load() != self)
        {
            m_errorCode.store(kErrorRelease);
            return kErrorRelease;
        }
        m_owner.store(0);
        m_state.store(kStateFree);
        m_errorCode.store(kErrorNone);
    }
    m_released.notify_one();
    return kErrorNone;
}

bool CSysMutex::IsLocked() const
{
    const int state = m_state.load();
    return state == kStateLocked || state == kStateTimedWait;
}
