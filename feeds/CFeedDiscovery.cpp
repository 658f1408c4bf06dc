/*
 * Collects a page's links through a markup parser fitted with CBaseHrefSink, then confirms the
 * feed-like ones by asking each server for its content type. FilterFeedLinks reads only the
 * candidates left by the last Discover, so Discover must run first.
 */
#include "feeds/CFeedDiscovery.h"

#include "feeds/CBaseHrefSink.h"
#include "foundation/markup/CMarkupParser.h"
#include "web/MediaTypes.h"
#include "web/WebLoginFetch.h"

#include <algorithm>
#include <climits>

namespace
{

bool LooksLikeFeedFile(const CUtf8String& link)
{
    CUtf8String lower(link);
    lower.MakeLower();
    return lower.EndsWith(".xml") || lower.EndsWith(".rss");
}

} // namespace

CFeedDiscovery::CFeedDiscovery(const CUtf8String& pageUrl) : m_pageUrl(pageUrl) {}

void CFeedDiscovery::Discover(const CUtf8String& pageText)
{
    m_candidates.clear();
    CMarkupParser parser;
    auto* sink = new CBaseHrefSink();
    // The sink is read after parsing, while the parser, and with it the sink, still exists until
    // the end of this method.
    parser.SetHandler(sink); // the parser owns it from here
    if (!m_pageUrl.IsEmpty())
    {
        sink->SetPageUrl(m_pageUrl);
    }
    parser.ParseBuffer(pageText.GetString(),
                       static_cast<int>(std::min<unsigned>(pageText.GetLength(), INT_MAX)));
    for (const CUtf8String& link : sink->GetLinks())
    {
        m_candidates.push_back(link);
    }
}

void CFeedDiscovery::FilterFeedLinks()
{
    m_results.clear();
    std::size_t asked = 0;
    // Each candidate is only asked for its type: a short probe, never longer than the preferences'
    // time-out.
    const int preference = DefaultFetchTimeout();
    // Preference 30 gives 10 seconds, preference 5 gives 5, and a preference of 0 or below falls
    // back to 10.
    const int confirmTimeout =
        preference > 0 ? std::min(kConfirmTimeoutSeconds, preference) : kConfirmTimeoutSeconds;
    for (const CUtf8String& candidate : m_candidates)
    {
        if (!LooksLikeFeedFile(candidate))
        {
            continue;
        }
        // Only feed-like candidates are counted, so the 51st one ends the loop while other links
        // never use up the allowance.
        if (asked == kMaxConfirmations)
        {
            break;
        }
        ++asked;
        CUtf8String headers;
        if (!FetchUrlWithLogin(candidate, headers, confirmTimeout, /*withLogin=*/false, kNeverPrompt) ||
            headers.IsEmpty())
        {
            continue;
        }
        const CUtf8String type = GetResponseContentType(headers);
        // "application/rss+xml" and "text/xml" pass the substring test.
        if (type.Contains("xml") || type.EndsWith("text/plain"))
        {
            m_results.push_back(candidate);
        }
    }
}
