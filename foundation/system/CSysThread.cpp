/*
 * Runs a CRunnable on a POSIX thread. Start allocates a shared state block and a start block and
 * hands the start block to ThreadEntry. ThreadEntry records the kernel id and the starting nice
 * value, signals that it has started, runs Run, and marks the state finished. Start blocks until
 * that signal, so the id is set when Start returns. Join, Wait and Terminate each give up the
 * handle through ReleaseHandle. The destructor joins or detaches a handle still held.
 */
#include "foundation/system/CSysThread.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <new>

// What the thread and the object share. The thread keeps its own reference, so the object may go
// away while the thread still runs.
struct CSysThread::SharedState
{
    std::mutex mutex;
    std::condition_variable changed;
    // Set by the new thread under the mutex before started becomes true.
    ThreadId threadId = 0;
    bool started = false;
    bool finished = false;
    // The nice value read when the thread began; SetPriority offsets levels from it.
    int baseNice = 0;
};

struct CSysThread::StartBlock
{
    std::shared_ptr<SharedState> state;
    // Either the target or the thread object itself; it is not owned.
    CRunnable* runnable;
};

namespace
{

// Nice offsets for levels 0 (time critical) to 6 (idle), relative to the thread's starting value.
constexpr int kNiceOffsets[] = {-20, -10, -5, 0, 5, 10, 19};

} // namespace

// No target and parameter 0, so Start runs this object's own Run.
CSysThread::CSysThread() : CSysThread(nullptr, 0) {}

CSysThread::CSysThread(CRunnable* target, std::uint32_t parameter)
    : m_target(target), m_parameter(parameter), m_threadId(0), m_priorityLevel(kPriorityNormal),
      m_closeOnly(true)
{
}

CSysThread::~CSysThread()
{
    if (!m_handle)
        return;
    // A thread cannot join itself, so a destructor running on the held thread detaches instead.
    if (!m_closeOnly && !pthread_equal(*m_handle, pthread_self()))
        pthread_join(*m_handle, nullptr);
    else
        pthread_detach(*m_handle);
}

void* CSysThread::ThreadEntry(void* startBlock)
{
    // The thread takes ownership of the start block Start allocated and frees it before Run.
    std::unique_ptr<StartBlock> block(static_cast<StartBlock*>(startBlock));
    std::shared_ptr<SharedState> state = std::move(block->state);
    CRunnable* runnable = block->runnable;
    block.reset();
    {
        std::lock_guard lock(state->mutex);
        state->threadId = static_cast<ThreadId>(gettid());
        // errno is cleared first because -1 is a valid nice value, so only errno tells a failure
        // apart.
        errno = 0;
        const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(state->threadId));
        state->baseNice = errno == 0 ? nice : 0;
        state->started = true;
        state->changed.notify_all();
    }
    // Marks the thread finished however Run is left (return or cancellation unwinding).
    struct FinishMark
    {
        SharedState& state;
        ~FinishMark()
        {
            std::lock_guard lock(state.mutex);
            state.finished = true;
            state.changed.notify_all();
        }
    } mark{*state};
    runnable->Run();
    return nullptr;
}

bool CSysThread::Start()
{
    if (m_handle)
        return false;
    std::shared_ptr<SharedState> state;
    std::unique_ptr<StartBlock> block;
    try
    {
        state = std::make_shared<SharedState>();
        // Allocation failure returns false before any thread exists.
        block = std::make_unique<StartBlock>(StartBlock{state, m_target ? m_target : this});
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    pthread_t handle;
    if (pthread_create(&handle, nullptr, &CSysThread::ThreadEntry, block.get()) != 0)
        return false;
    block.release(); // the thread owns it now
    ThreadId id;
    {
        // The kernel id is known only inside the new thread; it publishes it before running.
        std::unique_lock lock(state->mutex);
        // The predicate guards against the thread signalling before this wait begins.
        state->changed.wait(lock, [&] { return state->started; });
        id = state->threadId;
    }
    m_handle = handle;
    m_threadId = id;
    m_state = std::move(state);
    return true;
}

bool CSysThread::IsRunning() const
{
    if (!m_handle || m_threadId == 0 || !m_state)
        return false;
    std::lock_guard lock(m_state->mutex);
    return !m_state->finished;
}

bool CSysThread::IsRunning(ThreadId id)
{
    if (id == 0)
        return false;
    // Signal 0 only checks that the id exists in this process; nothing is delivered.
    return syscall(SYS_tgkill, getpid(), static_cast<pid_t>(id), 0) == 0;
}

void CSysThread::ReleaseHandle()
{
    m_handle.reset();
    m_threadId = 0;
    m_state.reset();
}

bool CSysThread::Join()
{
    if (!m_handle || pthread_join(*m_handle, nullptr) != 0)
        return false;
    ReleaseHandle();
    return true;
}

bool CSysThread::Wait(unsigned milliseconds)
{
    if (!m_handle)
        return false;
    bool ended;
    {
        std::unique_lock lock(m_state->mutex);
        // With the finished flag already set, wait_for returns at once, even with a time-out of 0.
        ended = m_state->changed.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                          [&] { return m_state->finished; });
    }
    // An ended thread is past Run and only returning: joining it cannot hang.
    if (ended && !pthread_equal(*m_handle, pthread_self()))
        pthread_join(*m_handle, nullptr);
    else
        pthread_detach(*m_handle);
    // Reached whether or not the thread ended, so the return value is always true here.
    ReleaseHandle();
    return true;
}

bool CSysThread::SetPriority(int level)
{
    if (level < kPriorityTimeCritical || level > kPriorityIdle || level == m_priorityLevel)
        return false;
    if (!m_handle || m_threadId == 0 || !m_state)
        return false;
    // Holding the state lock keeps the thread inside Run, so its kernel id cannot be reused.
    std::lock_guard lock(m_state->mutex);
    if (m_state->finished)
        return false;
    // Example: with a base nice of 5, level 0 gives -15 and level 6 gives 24, clamped to 19.
    const int nice = std::clamp(m_state->baseNice + kNiceOffsets[level], -20, 19);
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(m_threadId), nice) != 0)
        return false;
    m_priorityLevel = level;
    return true;
}

bool CSysThread::Terminate()
{
    if (!m_handle)
        return false;
    const bool cancelled = pthread_cancel(*m_handle) == 0;
    // After cancelling, detaching lets the system reclaim the thread without a join.
    pthread_detach(*m_handle);
    ReleaseHandle();
    return cancelled;
}

void CSysThread::GetDescription(CUtf8String& out) const
{
    if (!m_name.IsEmpty())
        out.Assign(m_name);
    else
        out.Format("Thread 0x%08" PRIXPTR, reinterpret_cast<std::uintptr_t>(this));
    CUtf8String id;
    // The id is 0 when no thread is held.
    id.Format("(thread id: %d)", static_cast<int>(m_threadId));
    out.Append(id);
}

char* CSysThread::GetDescription() const
{
    CUtf8String text;
    GetDescription(text);
    return text.Dup();
}

bool CSysThread::Sleep(unsigned milliseconds)
{
    // Example: 1500 ms becomes 1 second and 500000000 nanoseconds.
    timespec remaining{static_cast<time_t>(milliseconds / 1000),
                       static_cast<long>(milliseconds % 1000) * 1000000L};
    // After a signal, nanosleep stores the time left in remaining, so the loop sleeps only for
    // what is left.
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR)
    {
    }
    return true;
}

void CSysThread::Yield()
{
    sched_yield();
}

CSysThread::ThreadId CSysThread::GetCurrentThreadId()
{
    return static_cast<ThreadId>(gettid());
}
