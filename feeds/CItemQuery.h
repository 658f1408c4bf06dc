#pragma once

// The item query record: what the search dialog, the main frame's view filters and the News
// Watch nodes ask of a list database's items. The item search turns it into one SELECT
// (ItemQuerySql.h); the record itself decides nothing.

#include "foundation/text/CUtf8String.h"

class CItemQuery
{
public:
    // Match modes: where the word must stand in the column.
    static constexpr int kMatchContains = 0;
    static constexpr int kMatchStartsWith = 1;
    static constexpr int kMatchEndsWith = 2;

    // Scopes: the item columns searched.
    static constexpr int kScopeAnyField = 0; // title, description, author and category
    static constexpr int kScopeTitleAndDescription = 1;
    static constexpr int kScopeTitle = 2;
    static constexpr int kScopeDescription = 3;
    static constexpr int kScopeAuthor = 4;
    static constexpr int kScopeCategory = 5;
    static constexpr int kScopeDownload = 6; // local file names of downloaded enclosures

    // The search dialog starts with scope 1, the frame's own queries with 0.
    explicit CItemQuery(int initialScope = kScopeAnyField);

    CUtf8String list;     // list database to search (set by the user interface)
    CUtf8String keywords; // the search phrase
    CUtf8String fromDate; // first creation day to include, "YYYY-MM-DD"; empty: no lower limit
    CUtf8String toDate;   // last creation day to include, "YYYY-MM-DD"; empty: no upper limit
    int matchMode = kMatchContains;
    int scope = kScopeAnyField;
};
