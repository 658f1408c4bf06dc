#pragma once

// A thread object that runs a CRunnable on its own POSIX thread.
//
// The thread never touches this object: it holds only the runnable and a shared state block, so an
// owner may delete the object while the thread runs on detached (Wait with a short time-out, then
// delete). A thread without a target runs the object's own Run, and then the object must of course
// outlive it. Neither the thread nor this object ever deletes the target.

#include "foundation/system/CRunnable.h"
#include "foundation/text/CUtf8String.h"

#include <pthread.h>

#include <cstdint>
#include <memory>
#include <optional>

class CSysThread : public CRunnable
{
public:
    // Kernel thread id (gettid); 0 means none.
    using ThreadId = std::uint32_t;

    // Priority levels, highest first.
    static constexpr int kPriorityTimeCritical = 0;
    static constexpr int kPriorityHighest = 1;
    static constexpr int kPriorityAboveNormal = 2;
    static constexpr int kPriorityNormal = 3;
    static constexpr int kPriorityBelowNormal = 4;
    static constexpr int kPriorityLowest = 5;
    static constexpr int kPriorityIdle = 6;

    CSysThread();
    // A null target runs this object's own Run. The parameter is kept for the owner only.
    CSysThread(CRunnable* target, std::uint32_t parameter);
    // Started thread: with the close-only flag set (default) it runs on detached; with the flag
    // cleared the destructor joins it first (unless called on that very thread).
    ~CSysThread() override;
    CSysThread(const CSysThread&) = delete;
    CSysThread& operator=(const CSysThread&) = delete;

    // Does nothing; subclasses without a target may override it.
    void Run() override {}

    // Starts the thread at once (the priority level is not applied). False, with handle and id left
    // empty, when no thread could be created or a thread is still held by this object.
    bool Start();
    // Id set, handle held and the thread has not yet returned from Run.
    bool IsRunning() const;
    // Whether a thread with that id is alive in this process.
    static bool IsRunning(ThreadId id);
    // False when no thread is held (or it is the calling thread); otherwise waits for it to end
    // (at once when it already has) and releases handle and id.
    bool Join();
    // As Join with a time-out; afterwards handle and id are released whether the thread ended or
    // not (a thread still running then runs on detached).
    bool Wait(unsigned milliseconds);
    // Levels 0 to 6 on a running thread, as nice values relative to the one the thread started
    // with. False for other levels, the current level, a thread that is not running, or when the
    // system refuses (raising priority needs privileges).
    bool SetPriority(int level);
    // Cancels the thread (it ends at its next cancellation point, e.g. Sleep) and releases handle
    // and id. Only for threads whose Run is written to be cancelled.
    bool Terminate();
    // The name, or "Thread 0x" and the object's address in hexadecimal, then "(thread id: N)".
    void GetDescription(CUtf8String& out) const;
    // The same as a malloc'd text; the caller frees it.
    char* GetDescription() const;

    static bool Sleep(unsigned milliseconds);
    static void Yield();
    static ThreadId GetCurrentThreadId();

    CRunnable* GetTarget() const { return m_target; }
    std::uint32_t GetParameter() const { return m_parameter; }
    void SetParameter(std::uint32_t parameter) { m_parameter = parameter; }
    ThreadId GetThreadId() const { return m_threadId; }
    const CUtf8String& GetName() const { return m_name; }
    void SetName(const char* name) { m_name.Assign(name); }
    int GetPriorityLevel() const { return m_priorityLevel; }
    bool IsCloseOnly() const { return m_closeOnly; }
    void SetCloseOnly(bool closeOnly) { m_closeOnly = closeOnly; }
    bool HasHandle() const { return m_handle.has_value(); }

private:
    struct SharedState;
    struct StartBlock;
    static void* ThreadEntry(void* startBlock);
    void ReleaseHandle();

    CRunnable* m_target;
    std::uint32_t m_parameter;
    ThreadId m_threadId;
    CUtf8String m_name;
    int m_priorityLevel;
    bool m_closeOnly;
    std::optional<pthread_t> m_handle;
    std::shared_ptr<SharedState> m_state;
};
