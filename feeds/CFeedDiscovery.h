#pragma once

// Finds the feeds a web page links to: Discover collects the page's anchor addresses (resolved as
// CBaseHrefSink resolves them) as candidates in sorted order, and FilterFeedLinks keeps those that
// name a ".xml" or ".rss" file and whose server declares an XML or plain-text content type.
//
// FilterFeedLinks blocks for up to kConfirmTimeoutSeconds per header fetch, and asks about at most
// kMaxConfirmations candidates, so that a page full of feed-like links cannot keep the caller
// waiting for hours. Network failures only drop the candidate concerned.

#include "foundation/text/CUtf8String.h"

#include <cstddef>
#include <list>

class CFeedDiscovery
{
public:
    static constexpr int kConfirmTimeoutSeconds = 10;
    static constexpr std::size_t kMaxConfirmations = 50;

    CFeedDiscovery() = default;
    explicit CFeedDiscovery(const CUtf8String& pageUrl);
    virtual ~CFeedDiscovery() = default;

    // Confirms the feed-like candidates with a header fetch each; the results are replaced.
    virtual void FilterFeedLinks();

    // Collects the anchor addresses of `pageText` into the candidates (replaced).
    void Discover(const CUtf8String& pageText);

    const CUtf8String& GetPageUrl() const { return m_pageUrl; }
    const std::list<CUtf8String>& GetCandidates() const { return m_candidates; }
    // The confirmed feed URLs, as collected, in candidate order.
    const std::list<CUtf8String>& GetResults() const { return m_results; }

private:
    CUtf8String m_pageUrl;
    std::list<CUtf8String> m_candidates;
    std::list<CUtf8String> m_results;
};
