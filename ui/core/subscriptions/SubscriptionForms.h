#pragma once

// What the four subscription dialogs decide, without their windows: the texts they open with and
// the checks of their OK. The window layer shows the values, hands back what was typed, and shows
// a refusal's message with its field focused (the dialog then stays open).

#include "foundation/text/CUtf8String.h"
#include "ui/core/common/IntervalDisplay.h"

// Offered by the feed dialogs when neither the caller nor the clipboard has an address.
extern const char* const kExampleFeedUrl;

// A feed dialog's first address: `given` when it is not empty, else the clipboard's text, else the
// example feed.
CUtf8String InitialFeedUrl(const CUtf8String& given);
// The Open URL dialog's first address: the clipboard's text, trimmed, when it reads as an address
// (an http, https or ftp scheme; or one word holding a "."); else the product's web site.
CUtf8String InitialOpenUrl();

enum class FormField
{
    None,
    Url,
    Title,
    Keywords,
    Interval,
};

// Why an OK was refused: the string-table message and the field to put the focus in. A message of
// 0 accepts.
struct CFormRefusal
{
    unsigned message = 0;
    FormField field = FormField::None;

    bool Accepted() const { return message == 0; }
};

// A channel's properties as the channel dialog edits them; the interval in minutes (0: the
// default).
struct CChannelProperties
{
    CUtf8String url;
    CUtf8String title;
    bool autoArchive = false;
    bool autoDownload = false;
    int interval = 0;
};

// The interval as the dialog's number field and unit choice hold it.
struct CIntervalFields
{
    CUtf8String number;
    IntervalUnit unit = IntervalUnit::Minutes;
};

// The fields showing an interval: a larger unit only when it holds the value exactly.
CIntervalFields ShowChannelInterval(int minutes);

// The channel dialog's OK over the typed values (texts as typed, the interval fields): a URL of only
// blanks and an interval that is no whole number are refused; accepted, `out` holds the trimmed
// texts, the flags and the interval in minutes.
CFormRefusal AcceptChannelProperties(const CChannelProperties& typed, const CIntervalFields& interval,
                                     CChannelProperties& out);

// A new subscription: the address, its title, the list's label and the two flags.
struct CNewSubscription
{
    CUtf8String url;
    CUtf8String title;
    CUtf8String list;
    bool autoArchive = false;
    bool autoDownload = false;
};

// The new-subscription dialog's OK: the channel dialog's checks without an interval.
CFormRefusal AcceptNewSubscription(const CNewSubscription& typed, CNewSubscription& out);

struct CNewsWatch
{
    CUtf8String title;
    CUtf8String keywords;
};

// The news watch dialog's OK: both texts trimmed and required, the title first.
CFormRefusal AcceptNewsWatch(const CNewsWatch& typed, CNewsWatch& out);
