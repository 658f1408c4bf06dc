#include "feeds/CFeedDiscovery.h"

#include "feeds/CBaseHrefSink.h"
#include "feeds/MediaTypes.h"
#include "feeds/WebLoginFetch.h"
#include "foundation/CMarkupParser.h"

#include <climits>
#include <cstring>

namespace
{

// The part of a page worth scanning: the scanner stops at a NUL byte anyway, and behind the last
// ">" no tag can be complete. Leaving that tail out keeps the scan linear: on a tail of "<a <a <a"
// without a ">" the scanner would look for one from every "<" to the end.
unsigned ScannableLength(const CUtf8String& page)
{
    const char* text = page.GetString();
    const std::size_t untilNul = strnlen(text, page.GetLength());
    const void* last = memrchr(text, '>', untilNul);
    if (last == nullptr)
    {
        return 0;
    }
    const std::size_t length = static_cast<const char*>(last) - text + 1;
    return static_cast<unsigned>(length > INT_MAX ? INT_MAX : length);
}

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
    parser.SetHandler(sink); // the parser owns it from here
    if (!m_pageUrl.IsEmpty())
    {
        sink->SetPageUrl(m_pageUrl);
    }
    parser.ParseBuffer(pageText.GetString(), static_cast<int>(ScannableLength(pageText)));
    for (const CUtf8String& link : sink->GetLinks())
    {
        m_candidates.push_back(link);
    }
}

void CFeedDiscovery::FilterFeedLinks()
{
    m_results.clear();
    std::size_t asked = 0;
    for (const CUtf8String& candidate : m_candidates)
    {
        if (!LooksLikeFeedFile(candidate))
        {
            continue;
        }
        if (asked == kMaxConfirmations)
        {
            break;
        }
        ++asked;
        CUtf8String headers;
        if (!FetchUrlWithLogin(candidate, headers, kConfirmTimeoutSeconds, /*withLogin=*/false,
                               kNeverPrompt) ||
            headers.IsEmpty())
        {
            continue;
        }
        const CUtf8String type = GetResponseContentType(headers);
        if (type.Contains("xml") || type.EndsWith("text/plain"))
        {
            m_results.push_back(candidate);
        }
    }
}
