#pragma once

// Where the pages archived for offline reading are fetched (CPageFetchTask): at most
// kMaxConcurrentFetches pages at once; further tasks wait in a queue of at most kMaxQueuedTasks, and
// a task for a target that is already queued or being fetched, or that finds the queue full, is
// skipped (Start returns false; the page is still missing, so the next refresh asks again). Worker
// threads exist only while there is work.
//
// The main frame owns one for its lifetime. Shutdown: CancelAll drops the queued tasks, tells
// running ones to discard what they fetch and refuses new tasks for good; WaitAll then waits, with
// a bound, for the running ones to finish. A worker still running when the pool is destroyed keeps
// what it shares with the pool alive and ends on its own, keeping nothing.

#include "foundation/files/CDiskFile.h"
#include "foundation/text/CUtf8String.h"

#include <memory>

class CPageFetchPool
{
public:
    static constexpr int kMaxConcurrentFetches = 3;
    static constexpr unsigned kMaxQueuedTasks = 64;

    CPageFetchPool();
    // Cancels everything (see CancelAll); does not wait.
    ~CPageFetchPool();
    CPageFetchPool(const CPageFetchPool&) = delete;
    CPageFetchPool& operator=(const CPageFetchPool&) = delete;

    // Queues a fetch of `url` into `target`, rewritten when `rewrite` is set. False when it was
    // skipped (see above) or after CancelAll.
    bool Start(const CUtf8String& url, const CDiskFile& target, bool rewrite);
    // Drops the queued tasks, cancels the running ones and refuses new tasks from now on.
    void CancelAll();
    // Waits at most `milliseconds` for the pool to run dry; true when no task is queued or running.
    bool WaitAll(unsigned milliseconds);

private:
    struct State;
    std::shared_ptr<State> m_state;
};
