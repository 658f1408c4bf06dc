#include "ui/core/frame/TreeLabels.h"

#include <string_view>

CUtf8String BareFeedTitle(const CUtf8String& label)
{
    const std::string_view text(label.GetString(), label.GetLength());
    const std::size_t open = text.rfind('(');
    const std::size_t close = text.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        return label;
    CUtf8String title(label.GetString(), 0, static_cast<unsigned>(open));
    title.Trim();
    return title;
}

CUtf8String FeedLabel(const CUtf8String& title, int unreadCount)
{
    CUtf8String label(title);
    if (unreadCount > 0)
        label << " (" << unreadCount << ")";
    return label;
}
