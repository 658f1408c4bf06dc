/*
 * Wraps a POSIX unnamed semaphore. It keeps its own count and a sticky error code next to the
 * handle. Wait and TryWait refuse once any error is recorded.
 */
#include "foundation/system/CSysSemaphore.h"

#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdint>

CSysSemaphore::CSysSemaphore(long initial)
    : m_hasHandle(false), m_count(initial), m_initialCount(initial), m_errorCode(kErrorNone)
{
    // With no name given, the name is built from this object's address.
    m_name.Format("0x%" PRIxPTR, reinterpret_cast<std::uintptr_t>(this));
    Create(initial);
}

CSysSemaphore::CSysSemaphore(long initial, const char* name)
    : m_hasHandle(false), m_count(initial), m_initialCount(initial), m_name(name), m_errorCode(kErrorNone)
{
    Create(initial);
}

// The build fails if the platform's SEM_VALUE_MAX differs from the class maximum.
static_assert(SEM_VALUE_MAX == CSysSemaphore::kMaximumCount);

void CSysSemaphore::Create(long initial)
{
    // A pshared argument of 0 shares the semaphore only among threads of this process.
    if (initial < 0 || initial > kMaximumCount || sem_init(&m_handle, 0, static_cast<unsigned>(initial)) != 0)
    {
        m_errorCode.store(kErrorCreate);
        return;
    }
    m_hasHandle = true;
}

CSysSemaphore::~CSysSemaphore()
{
    if (m_hasHandle)
        sem_destroy(&m_handle);
}

bool CSysSemaphore::Wait()
{
    if (m_errorCode.load() != kErrorNone || !m_hasHandle)
        return false;
    // A signal interrupting the wait restarts it; any other failure returns false.
    while (sem_wait(&m_handle) != 0)
    {
        if (errno != EINTR)
            return false;
    }
    --m_count;
    return true;
}

bool CSysSemaphore::TryWait()
{
    if (m_errorCode.load() != kErrorNone || !m_hasHandle)
        return false;
    // With no unit free, sem_trywait fails with EAGAIN rather than EINTR, so the loop returns
    // false.
    while (sem_trywait(&m_handle) != 0)
    {
        if (errno != EINTR)
            return false;
    }
    --m_count;
    return true;
}

bool CSysSemaphore::Release()
{
    // sem_post refuses past SEM_VALUE_MAX, which is the maximum here.
    if (!m_hasHandle || sem_post(&m_handle) != 0)
    {
        // The error code is never cleared, so every later Wait and TryWait returns false.
        m_errorCode.store(kErrorRelease);
        return false;
    }
    ++m_count;
    return true;
}
