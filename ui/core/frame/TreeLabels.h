#pragma once

// The labels of feed nodes: the channel title, followed by " (n)" while n items are unread.

#include "foundation/text/CUtf8String.h"

// The title without a trailing count: the text before a closing "(n)" of digits (blanks trimmed);
// otherwise the whole label.
CUtf8String BareFeedTitle(const CUtf8String& label);
// The title followed by " (n)" when the count is above 0, else the title alone.
CUtf8String FeedLabel(const CUtf8String& title, int unreadCount);
