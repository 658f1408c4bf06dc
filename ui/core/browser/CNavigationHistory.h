#pragma once

// The browser pane's back and forward history: the pages shown in its main frame, oldest first, at
// most kMaxPages (the oldest drop out). A page the program wrote keeps its HTML, because the web
// view cannot bring a written page back from its address alone.
//
// A step back or forward is asked of the view and completes only when the view reports the page
// as shown (Record); a page shown by any other way in the meantime is a new entry.

#include "foundation/text/CUtf8String.h"

#include <cstddef>
#include <vector>

class CNavigationHistory
{
public:
    static constexpr std::size_t kMaxPages = 100;

    struct CPage
    {
        CUtf8String url;
        CUtf8String html; // empty for a page loaded from its address
    };

    bool CanGoBack() const;
    bool CanGoForward() const;
    // Starts a step: the page the view is to show; null when there is none that way.
    const CPage* StepBack();
    const CPage* StepForward();
    // The user or the program has asked for another page: a step under way no longer counts.
    void CancelStep();
    // The written page last handed to the view: when its address is recorded, the entry keeps its
    // HTML.
    void SetWrittenPage(const CPage& page);
    // A page has replaced the one shown: the end of the step going to it, or else a new entry after
    // the current one (those ahead of it are dropped).
    void Record(const CUtf8String& url);

    const std::vector<CPage>& GetPages() const { return m_pages; }
    // The entry shown; meaningless while there is none.
    std::size_t GetCurrent() const { return m_current; }

private:
    static constexpr std::size_t kNoStep = static_cast<std::size_t>(-1);

    const CPage* StepTo(std::size_t index);

    std::vector<CPage> m_pages;
    std::size_t m_current = 0;
    std::size_t m_step = kNoStep; // the entry a step is going to
    CPage m_written;
};
