#pragma once

// The SQL text of the item search: a search phrase split into words, and the SELECT over the
// item table that an item query describes. Every word reaches the statement as a hexadecimal
// text literal; the search dates reach it only after they were read as calendar dates.

#include "feeds/CItemQuery.h"
#include "foundation/text/CUtf8String.h"

#include <vector>

// Splits a phrase into words: blanks and tabs separate, a part between double quotes is one word
// (quotes removed, blanks kept; an unclosed quote runs to the end). After the first word, "or"
// and "and" (any case) are dropped; an "or" that is followed by another word sets isOr. Words
// that come out empty ("") are dropped.
void TokenizeQuery(const CUtf8String& phrase, std::vector<CUtf8String>& words, bool& isOr);

// True for a "YYYY-MM-DD" text naming a real calendar day.
bool IsSqlDate(const CUtf8String& text);

// The LIKE pattern expression for a text by match mode (contains, starts with, ends with):
// '%'+<literal>+'%', <literal>+'%' or '%'+<literal>. The text's own % and _ match literally:
// when it holds either, they are escaped and " ESCAPE '\'" follows the pattern, so the result is
// meant to stand right after LIKE at the end of a comparison. Empty for an unknown match mode.
CUtf8String SqlLikePattern(const CUtf8String& text, int matchMode);

// The SELECT of link, title, description, author, category, pubdate, readstatus, enclosure and
// attributes (in that order) of the items whose `column` matches the query's words; with the
// download scope, of the items whose enclosure's local file name matches the whole phrase
// (`column` unused). An empty phrase gives a statement the engine refuses. Empty when the
// query's match mode is unknown or a date is not a "YYYY-MM-DD" day.
CUtf8String BuildQuerySql(const CItemQuery& query, const char* column);

// The scope's statements joined with " UNION " (which also drops duplicate rows). False, with
// `sql` emptied, when the scope or match mode is unknown or a date is refused.
bool BuildSearchSql(const CItemQuery& query, CUtf8String& sql);
