#pragma once

// A mutex with owner tracking: the owner's Lock does not wait again (there is no count, so one
// Unlock frees it), and only the owner can unlock.
//
// The mutex starts free. A mutex owned by its creator from the start would stay locked against
// every other thread for the creator's life (the owner field says nobody owns it, so not even the
// creator could unlock it); the preferences object holds one for its whole life, and nothing may
// deadlock on it. The name is a label: two objects with one name are two locks.

#include "foundation/system/CSysThread.h"
#include "foundation/text/CUtf8String.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

class CSysMutex
{
public:
    static constexpr int kStateUnknown = -1;
    static constexpr int kStateFree = 0;
    static constexpr int kStateLocked = 1;
    static constexpr int kStateTimedWait = 2;

    static constexpr int kErrorNone = 0;
    static constexpr int kErrorCreate = -5001;
    static constexpr int kErrorWait = -5002;
    static constexpr int kErrorRelease = -5003;

    CSysMutex();
    explicit CSysMutex(const char* name);
    virtual ~CSysMutex();
    CSysMutex(const CSysMutex&) = delete;
    CSysMutex& operator=(const CSysMutex&) = delete;

    // Waits without limit; true at once for the owner.
    bool Lock();
    // Waits at most milliseconds + nanoseconds / 1000000; state 2 during the wait. A time-out gives
    // error -5002, state -1 and false; success leaves the mutex locked (state 1).
    bool Lock(long milliseconds, long nanoseconds);
    // True for the owner; otherwise takes the mutex only when it is free (state 1), else error
    // -5002, state -1 and false.
    bool TryLock();
    // Owner only: frees the mutex (state 0) and returns 0. Another thread gets -5003 and the mutex
    // stays as it is.
    int Unlock();
    bool HasNoHandle() const { return m_errorCode.load() == kErrorCreate; }
    bool IsLocked() const;

    const CUtf8String& GetName() const { return m_name; }
    int GetState() const { return m_state.load(); }
    int GetErrorCode() const { return m_errorCode.load(); }
    CSysThread::ThreadId GetOwner() const { return m_owner.load(); }

private:
    bool Acquire(std::unique_lock<std::mutex>& lock, CSysThread::ThreadId self, long timeoutMs);

    CUtf8String m_name;
    std::atomic<int> m_state;
    std::atomic<int> m_errorCode;
    std::mutex m_guard; // the handle: guards m_owner changes
    std::condition_variable m_released;
    std::atomic<CSysThread::ThreadId> m_owner;
};
