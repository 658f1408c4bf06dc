#pragma once

// Fetches a web page into a file for offline reading (the item archive), optionally rewriting it so
// that it keeps its head information and a base address and drops its scripts.
//
// A task runs on the thread that calls Run; CPageFetchPool runs them a few at a time.
//
// The page is downloaded (and rewritten) in a temporary file beside the target and renamed into
// place when complete: the target never holds half a page, and nothing is written outside the
// target's folder, not even through a symbolic link standing at the target's name.
//
// Tasks use the preferences object only while they set up their transfer.

#include "foundation/files/CDiskFile.h"
#include "foundation/system/CRunnable.h"
#include "foundation/text/CUtf8String.h"

#include <atomic>

class CPageFetchTask : public CRunnable
{
public:
    // A larger page is kept as fetched instead of being rewritten in memory.
    static constexpr unsigned kMaxRewriteBytes = 16u * 1024u * 1024u;

    // Stores the three; nothing runs until Run.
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
