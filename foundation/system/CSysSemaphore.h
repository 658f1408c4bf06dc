#pragma once

// A counting semaphore (POSIX unnamed semaphore) with a maximum of 0x7fffffff units. The count
// field mirrors the units as this object saw them and is for information only.

#include "foundation/text/CUtf8String.h"

#include <semaphore.h>

#include <atomic>

class CSysSemaphore
{
public:
    static constexpr long kMaximumCount = 0x7fffffff;

    static constexpr int kErrorNone = 0;
    static constexpr int kErrorCreate = 1;
    static constexpr int kErrorRelease = 4;

    // The name is "0x" and the object's address in hexadecimal. A count outside 0 to the maximum
    // fails creation (error 1).
    explicit CSysSemaphore(long initial);
    CSysSemaphore(long initial, const char* name);
    ~CSysSemaphore();
    CSysSemaphore(const CSysSemaphore&) = delete;
    CSysSemaphore& operator=(const CSysSemaphore&) = delete;

    // Waits without limit for a unit; false when the error code is set.
    bool Wait();
    // Takes a unit only when one is available at once.
    bool TryWait();
    // Gives one unit back; error 4 and false at the maximum.
    bool Release();

    long GetCount() const { return m_count.load(); }
    long GetInitialCount() const { return m_initialCount; }
    const CUtf8String& GetName() const { return m_name; }
    int GetErrorCode() const { return m_errorCode.load(); }

private:
    void Create(long initial);

    sem_t m_handle;
    bool m_hasHandle;
    std::atomic<long> m_count;
    long m_initialCount;
    CUtf8String m_name;
    std::atomic<int> m_errorCode;
};
