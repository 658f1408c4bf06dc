/*
 * Computes the starting texts of the subscription dialogs and checks their OK without any window
 * code. The Initial functions fill a field from the caller, the clipboard or a fixed address. The
 * Accept functions trim what was typed and check it. On success they write the trimmed values to
 * `out`. On failure they return the message and the field to focus and leave `out` as it was.
 */
#include "ui/core/subscriptions/SubscriptionForms.h"

#include "foundation/desktop/Clipboard.h"
#include "settings/StringTable.h"
#include "ui/core/frame/ProductSite.h"

#include <string>

const char* const kExampleFeedUrl = "http://quenlark.example.org/news/rss.xml";

namespace
{

CUtf8String Trimmed(CUtf8String text)
{
    text.Trim();
    return text;
}

CFormRefusal Refuse(unsigned message, FormField field)
{
    return CFormRefusal{message, field};
}

} // namespace

CUtf8String InitialFeedUrl(const CUtf8String& given)
{
    // A given address wins even when the clipboard holds text.
    if (!given.IsEmpty())
        return given;
    CUtf8String clipboard;
    GetClipboardText(clipboard);
    // The clipboard text is taken untrimmed here.
    return clipboard.IsEmpty() ? CUtf8String(kExampleFeedUrl) : clipboard;
}

CUtf8String InitialOpenUrl()
{
    CUtf8String text;
    GetClipboardText(text);
    text.Trim();
    CUtf8String lower(text);
    lower.MakeLower();
    if (lower.StartsWith("http://") || lower.StartsWith("https://") || lower.StartsWith("ftp://"))
        return text;
    const std::string plain = text.GetString();
    if (!plain.empty() && plain.find_first_of(" \t\r\n") == std::string::npos &&
        plain.find('.') != std::string::npos)
        return text;
    // Anything else falls back to the product's host with a trailing slash.
    return GetProductHost() + "/";
}

CIntervalFields ShowChannelInterval(int minutes)
{
    const CIntervalShown shown = ShowInterval(minutes, IntervalChoices::MinutesHoursOrDays);
    // The number field gets plain decimal text, in whatever unit ShowInterval chose.
    return CIntervalFields{CUtf8String(std::to_string(shown.number).c_str()), shown.unit};
}

CFormRefusal AcceptChannelProperties(const CChannelProperties& typed, const CIntervalFields& interval,
                                     CChannelProperties& out)
{
    // Starting from a copy carries the two flags through unchanged.
    CChannelProperties accepted = typed;
    accepted.url = Trimmed(typed.url);
    if (accepted.url.IsEmpty())
        return Refuse(kIdsEnterFeedUrl, FormField::Url);
    // A number the field cannot hold is refused rather than stored as 0.
    if (!ReadInterval(interval.number, interval.unit, accepted.interval))
        return Refuse(kIdsEnterInteger, FormField::Interval);
    // The title may end up empty; only the address is required.
    accepted.title = Trimmed(typed.title);
    out = accepted;
    return CFormRefusal();
}

CFormRefusal AcceptNewSubscription(const CNewSubscription& typed, CNewSubscription& out)
{
    CNewSubscription accepted = typed;
    accepted.url = Trimmed(typed.url);
    if (accepted.url.IsEmpty())
        return Refuse(kIdsEnterFeedUrl, FormField::Url);
    accepted.title = Trimmed(typed.title);
    out = accepted;
    return CFormRefusal();
}

CFormRefusal AcceptNewsWatch(const CNewsWatch& typed, CNewsWatch& out)
{
    // Both texts are trimmed before the checks, so blanks alone fail.
    const CNewsWatch accepted{Trimmed(typed.title), Trimmed(typed.keywords)};
    if (accepted.title.IsEmpty())
        return Refuse(kIdsEnterWatchTitle, FormField::Title);
    if (accepted.keywords.IsEmpty())
        return Refuse(kIdsEnterWatchKeywords, FormField::Keywords);
    out = accepted;
    return CFormRefusal();
}
