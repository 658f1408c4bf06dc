/*
 * Scans a page's markup for feed links announced in its head, with ScanHeadFeedLinks driving one
 * parse through a CHeadLinkSink. The start of "head" turns on m_inHead, and only "link" tags seen
 * while it is on are checked. Each of these cancels the parse: the end of the head, or reaching
 * kMaxFeeds matching links.
 */
#include "feeds/CHeadLinkSink.h"

#include "foundation/markup/CMarkupParser.h"

#include <strings.h>

void CHeadLinkSink::OnStartTag(const CUtf8String& tagName, CMarkupParser* parser, bool* cancel)
{
    if (strcasecmp(tagName.GetString(), "head") == 0)
    {
        m_inHead = true;
        return;
    }
    if (!m_inHead || strcasecmp(tagName.GetString(), "link") != 0)
        return;
    const CMarkupAttributeMap& attributes = parser->GetAttributes();
    const CUtf8String* rel = attributes.Find("rel");
    const CUtf8String* type = attributes.Find("type");
    const CUtf8String* title = attributes.Find("title");
    const CUtf8String* href = attributes.Find("href");
    if (rel == nullptr || type == nullptr || title == nullptr || href == nullptr ||
        strcasecmp(rel->GetString(), "alternate") != 0 ||
        (strcasecmp(type->GetString(), "application/atom+xml") != 0 &&
         strcasecmp(type->GetString(), "application/rss+xml") != 0))
        return;
    m_feeds.push_back(CPageFeed{*title, *href});
    // At 100 feeds the parse is cancelled, so no further link is added.
    if (m_feeds.size() >= kMaxFeeds)
        *cancel = true;
}

void CHeadLinkSink::OnEndTag(const CUtf8String& tagName, CMarkupParser*, bool* cancel)
{
    if (m_inHead && strcasecmp(tagName.GetString(), "head") == 0)
    {
        m_inHead = false;
        *cancel = true;
    }
}

std::vector<CPageFeed> ScanHeadFeedLinks(const CUtf8String& html)
{
    CMarkupParser parser;
    auto* sink = new CHeadLinkSink();
    parser.SetHandler(sink); // the parser owns it
    parser.SetEntityDecoding(true);
    parser.ParseBuffer(html.GetString(), static_cast<int>(html.GetLength()));
    // The feeds are copied out while the parser, which owns the sink, still exists.
    return sink->GetFeeds();
}
