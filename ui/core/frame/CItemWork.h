#pragma once

// The item list's and the browser pane's work away from the UI thread, in three lanes so that one
// slow kind never holds up another: pages (reading items, templates and files to render or open
// one), writes (marking read, archive flags, hiding deleted items, which wait while a refresh holds
// the list database), and transfers (attachments, which may ask a server first).
//
// Pages are numbered: only the newest page asked for is shown when several are on their way. The
// templates pages are made from lie in the program's "template" folder unless a test names another.

#include "foundation/text/CUtf8String.h"
#include "ui/core/frame/CFrameWorkQueue.h"

#include <cstdint>

// The program's "template" folder.
CUtf8String GetProgramTemplateFolder();

class CItemWork
{
public:
    explicit CItemWork(const CFrameWorkQueue::UiCall& toUi);

    CFrameWorkQueue& Pages() { return m_pages; }
    CFrameWorkQueue& Writes() { return m_writes; }
    CFrameWorkQueue& Transfers() { return m_transfers; }

    // UI thread: a new page is asked for; earlier ones are stale from now on.
    std::uint64_t NextPage() { return ++m_latestPage; }
    bool IsLatestPage(std::uint64_t page) const { return page == m_latestPage; }

    const CUtf8String& GetTemplateFolder() const { return m_templateFolder; }
    void SetTemplateFolder(const CUtf8String& folder) { m_templateFolder = folder; }

    void Close();
    // True when no lane runs a job any more within `milliseconds` in all.
    bool Join(unsigned milliseconds);
    std::size_t GetPendingCount() const;

private:
    CFrameWorkQueue m_pages;
    CFrameWorkQueue m_writes;
    CFrameWorkQueue m_transfers;
    std::uint64_t m_latestPage = 0;
    CUtf8String m_templateFolder;
};
