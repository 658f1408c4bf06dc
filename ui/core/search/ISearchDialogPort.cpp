/*
 * Supplies the search dialog port's fallback and its default date range. GetSearchDialog hands out
 * the attached dialog, or a shared one that always cancels. DefaultSearchDates formats two local
 * days.
 */
#include "ui/core/search/ISearchDialogPort.h"

#include <cstdio>
#include <ctime>

namespace
{

class CCancelledDialog final : public ISearchDialogPort
{
public:
    // This reports a cancel without touching the query or the index.
    bool Run(const std::vector<CUtf8String>&, CItemQuery&, int&) override { return false; }
};

// Two weeks before now, as the dialog's start date.
constexpr long long kDefaultSpanSeconds = 1209600;

CUtf8String LocalDay(long long when)
{
    const std::time_t time = static_cast<std::time_t>(when);
    std::tm local{};
    // Local time is used, so the day follows the user's time zone. tm_year counts from 1900 and
    // tm_mon from 0.
    localtime_r(&time, &local);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    return CUtf8String(text);
}

} // namespace

ISearchDialogPort& GetSearchDialog(ISearchDialogPort* attached)
{
    static CCancelledDialog cancelled;
    return attached != nullptr ? *attached : cancelled;
}

void DefaultSearchDates(long long now, CUtf8String& fromDate, CUtf8String& toDate)
{
    fromDate = LocalDay(now - kDefaultSpanSeconds);
    toDate = LocalDay(now);
}
