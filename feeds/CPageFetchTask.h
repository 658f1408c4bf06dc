#pragma once

// Fetches a web page into a file for offline reading (the item archive), optionally rewriting it so
// that it keeps its head information and a base address and drops its scripts.
//
// Tasks run on a small process-wide pool: at most kMaxConcurrentFetches pages are fetched at once;
// further tasks wait in a queue of at most kMaxQueuedTasks, and a task for a target that is already
// queued or being fetched, or that finds the queue full, is skipped (Start returns false; the page
// is still missing, so the next refresh asks again). Worker threads exist only while there is work.
//
// The page is downloaded (and rewritten) in a temporary file beside the target and renamed into
// place when complete: the target never holds half a page, and nothing is written outside the
// target's folder, not even through a symbolic link standing at the target's name.
//
// Shutdown: CancelAll drops the queued tasks, tells running ones to discard what they fetch and
// refuses new tasks; WaitAll then waits, with a bound, for the running ones to finish. Tasks use
// the preferences object only while they set up their transfer.

#include "foundation/files/CDiskFile.h"
#include "foundation/system/CRunnable.h"
#include "foundation/text/CUtf8String.h"

#include <atomic>
#include <memory>

class CPageFetchTask : public CRunnable
{
public:
    static constexpr int kMaxConcurrentFetches = 3;
    static constexpr unsigned kMaxQueuedTasks = 64;
    // A larger page is kept as fetched instead of being rewritten in memory.
    static constexpr unsigned kMaxRewriteBytes = 16u * 1024u * 1024u;

    // Stores the three; nothing runs until Run (or Start, which queues a task of its own).
    CPageFetchTask(const CUtf8String& url, const CDiskFile& target, bool rewrite);

    // Fetches the page on the calling thread (no log-in, no prompt, no time-out) and, with the
    // rewrite flag, rewrites it; then renames it to the target. A failed or cancelled fetch leaves
    // the target as it was.
    void Run() override;
    bool Succeeded() const { return m_succeeded; }
    // Makes Run discard its result (checked before the rewrite and before the rename).
    void Cancel() { m_cancelled = true; }

    const CUtf8String& GetUrl() const { return m_url; }
    const CDiskFile& GetTarget() const { return m_target; }

    // Queues a page fetch on the pool. False when it was skipped (see above) or after CancelAll.
    static bool Start(const CUtf8String& url, const CDiskFile& target, bool rewrite);
    // Drops the queued tasks, cancels the running ones and refuses new tasks until AcceptNewTasks.
    static void CancelAll();
    // Waits at most `milliseconds` for the pool to run dry; true when no task is queued or running.
    static bool WaitAll(unsigned milliseconds);
    // Lets Start queue tasks again after CancelAll.
    static void AcceptNewTasks();

    // Rewrites a fetched page in place: its meta (http-equiv) lines, a base line (from the page's
    // own base href, else `url` cut after its last "/"), its link (rel) lines, then the tags and text
    // of its body and style sections outside scripts, one per line. False when the file cannot be
    // read or written.
    static bool RewritePage(const CDiskFile& file, const CUtf8String& url);

private:
    bool m_rewrite;
    CUtf8String m_url;
    CDiskFile m_target;
    std::atomic<bool> m_cancelled;
    bool m_succeeded;
};
