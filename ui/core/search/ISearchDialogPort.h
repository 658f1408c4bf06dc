#pragma once

// The "Database Query Tool" as a port: it collects an item query over one of the lists. The
// window layer attaches its dialog to the frame (CFrameServices); without one every run answers
// "cancelled".

#include "feeds/CItemQuery.h"
#include "foundation/text/CUtf8String.h"

#include <vector>

class ISearchDialogPort
{
public:
    virtual ~ISearchDialogPort() = default;
    // Runs the dialog over the list labels. True when it ended with OK: `query` then holds the
    // phrase (unchecked), the match mode, the scope, the date range ("YYYY-MM-DD") and the chosen
    // label as its list, and `list` the chosen index into `labels` (-1 for none).
    virtual bool Run(const std::vector<CUtf8String>& labels, CItemQuery& query, int& list) = 0;
};

// The dialog attached to the frame, or one that answers "cancelled" when none is (`attached` null).
ISearchDialogPort& GetSearchDialog(ISearchDialogPort* attached);

// The dialog's first date range: the local days of `now` less 14 days and of `now`, "YYYY-MM-DD".
void DefaultSearchDates(long long now, CUtf8String& fromDate, CUtf8String& toDate);
