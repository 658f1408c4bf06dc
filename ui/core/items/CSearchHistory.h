#pragma once

// The search box's history of typed searches: newest first, at most 50 entries, no entry twice
// (entries compare without regard to case, as the box's exact-match search does).

#include "foundation/text/CUtf8String.h"

#include <vector>

class CSearchHistory
{
public:
    static constexpr int kLimit = 50;

    // Puts the text first (an equal entry is removed; at the limit the last entry goes); the new
    // index, or -1 for an empty text.
    int Add(const CUtf8String& text);
    // The same at `index` (one lower when the removed equal entry stood before it).
    int Add(int index, const CUtf8String& text);

    const std::vector<CUtf8String>& GetEntries() const { return m_entries; }

private:
    std::vector<CUtf8String> m_entries;
};

// What the combo tool bar hands to the frame with WM_APP_FIND (lParam, valid during the call).
struct CSearchRequest
{
    CUtf8String listLabel;  // the list selector's text at the time of the search
    CUtf8String searchText; // the search box's text at the time of the search
    int first = 0;
    int second = 1;
};
