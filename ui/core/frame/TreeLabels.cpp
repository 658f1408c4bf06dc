#include "ui/core/frame/TreeLabels.h"

#include <string_view>

CUtf8String BareFeedTitle(const CUtf8String& label)
{
    // Only a count comes off: a title of its own may end in parentheses ("Radio (FM)").
    const std::string_view text(label.GetString(), label.GetLength());
    const std::size_t open = text.rfind('(');
    if (open == std::string_view::npos || text.size() < open + 3 || text.back() != ')')
        return label;
    const std::string_view count = text.substr(open + 1, text.size() - open - 2);
    if (count.find_first_not_of("0123456789") != std::string_view::npos)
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
