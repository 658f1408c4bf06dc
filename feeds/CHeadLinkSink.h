#pragma once

// Markup handler that finds the feeds a page announces in its head: "link" elements whose "rel" is
// exactly "alternate", whose "type" is "application/atom+xml" or "application/rss+xml", and which
// have both a "title" and an "href". The scan stops at the end of the head; nothing outside it
// counts. A page from a stranger can announce at most kMaxFeeds feeds.

#include "foundation/markup/CMarkupHandler.h"
#include "foundation/text/CUtf8String.h"

#include <cstddef>
#include <vector>

// A feed a page links to: its title and address as the page gives them.
struct CPageFeed
{
    CUtf8String title;
    CUtf8String href;
};

class CHeadLinkSink : public CMarkupHandler
{
public:
    static constexpr std::size_t kMaxFeeds = 100;

    void OnStartTag(const CUtf8String& tagName, CMarkupParser* parser, bool* cancel) override;
    void OnEndTag(const CUtf8String& tagName, CMarkupParser* parser, bool* cancel) override;

    const std::vector<CPageFeed>& GetFeeds() const { return m_feeds; }
    std::size_t GetCount() const { return m_feeds.size(); }

private:
    bool m_inHead = false;
    std::vector<CPageFeed> m_feeds;
};

// The feeds announced in the head of `html`, in page order.
std::vector<CPageFeed> ScanHeadFeedLinks(const CUtf8String& html);
