/*
 * Turns an item query into SQL text over the item table. TokenizeQuery splits the phrase,
 * SqlLikePattern makes each word a LIKE operand around a hexadecimal literal, and BuildQuerySql
 * joins those with an optional day-range clause into one SELECT for one column. BuildSearchSql
 * repeats that for each column of the query's scope and joins the statements with UNION. Dates
 * pass IsSqlDate before they are quoted into the text, and any refusal gives empty SQL rather than
 * a partial statement.
 */
#include "feeds/ItemQuerySql.h"

#include "feeds/SqlText.h"

#include <iterator>

namespace
{

// The LIKE escape character; it is escaped itself wherever an ESCAPE clause is written.
constexpr char kLikeEscape = '\\';

bool IsWordSeparator(char c)
{
    return c == ' ' || c == '\t';
}

bool IsDigits(const char* text, unsigned count)
{
    for (unsigned i = 0; i < count; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

// Only called on runs of 2 or 4 checked digits, so the value stays below 10000.
int Number(const char* text, unsigned count)
{
    int value = 0;
    for (unsigned i = 0; i < count; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

// "DateDiff('d','<from>',i.createdate)>=0 and DateDiff('d',i.createdate,'<to>')>=0" or either half;
// the to-half keeps its leading blank when it stands alone.
CUtf8String DateClause(const CItemQuery& query)
{
    CUtf8String clause;
    if (!query.fromDate.IsEmpty())
        clause << "DateDiff('d','" << SqlQuotedText(query.fromDate) << "',i.createdate)>=0";
    if (!query.toDate.IsEmpty())
    {
        if (!clause.IsEmpty())
            clause << " and";
        clause << " DateDiff('d',i.createdate,'" << SqlQuotedText(query.toDate) << "')>=0";
    }
    return clause;
}

bool IsKnownMatchMode(int mode)
{
    return mode == CItemQuery::kMatchContains || mode == CItemQuery::kMatchStartsWith ||
           mode == CItemQuery::kMatchEndsWith;
}

} // namespace

// Example: cats OR "big dogs" gives the parts cats, OR and big dogs, so isOr is set and the words
// are cats and big dogs. In "or cats" the or is kept as a word, because only parts after the first
// are tested. In "cats or" the trailing or has no word after it and sets nothing.
void TokenizeQuery(const CUtf8String& phrase, std::vector<CUtf8String>& words, bool& isOr)
{
    words.clear();
    isOr = false;
    CUtf8String text(phrase);
    text.Trim();

    std::vector<CUtf8String> parts;
    CUtf8String word;
    bool inWord = false;
    bool quoted = false;
    for (unsigned i = 0; i < text.GetLength(); ++i)
    {
        const char c = text.GetAt(i);
        // A quote starts a word even when nothing follows, so "" gives an empty part, and a quote
        // inside a word joins both sides: a"b c" becomes ab c.
        if (c == '"')
        {
            quoted = !quoted;
            inWord = true;
        }
        else if (!quoted && IsWordSeparator(c))
        {
            if (inWord)
                parts.push_back(word);
            word.Empty();
            inWord = false;
        }
        else
        {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        parts.push_back(word);

    for (std::size_t i = 0; i < parts.size(); ++i)
    {
        const CUtf8String& part = parts[i];
        // isOr is one flag for the whole phrase: a single effective "or" makes every word an
        // alternative.
        if (i > 0 && part.EqualsNoCase("or"))
        {
            if (i + 1 < parts.size())
                isOr = true;
            continue;
        }
        if (i > 0 && part.EqualsNoCase("and"))
            continue;
        // An empty quoted pair would match every row.
        if (!part.IsEmpty())
            words.push_back(part);
    }
}

bool IsSqlDate(const CUtf8String& text)
{
    const char* s = text.GetString();
    if (text.GetLength() != 10 || s[4] != '-' || s[7] != '-' || !IsDigits(s, 4) || !IsDigits(s + 5, 2) ||
        !IsDigits(s + 8, 2))
        return false;
    const int year = Number(s, 4);
    const int month = Number(s + 5, 2);
    const int day = Number(s + 8, 2);
    // February allows 29 here, and the leap rule below then refuses the 29th in common years:
    // 2023-02-29 fails and 2024-02-29 passes.
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > kDays[month - 1])
        return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month != 2 || day <= 28 || leap;
}

CUtf8String SqlLikePattern(const CUtf8String& text, int matchMode)
{
    if (!IsKnownMatchMode(matchMode))
        return CUtf8String();
    // The backslash is doubled only when an ESCAPE clause follows, because only then is it
    // declared the escape character. Example: 50% in contains mode becomes '%'+literal of 50\%+'%'
    // ESCAPE '\'.
    const bool hasWildcards = text.Find('%') >= 0 || text.Find('_') >= 0;
    CUtf8String target;
    if (hasWildcards)
    {
        for (unsigned i = 0; i < text.GetLength(); ++i)
        {
            const char c = text.GetAt(i);
            if (c == '%' || c == '_' || c == kLikeEscape)
                target += kLikeEscape;
            target += c;
        }
    }
    else
        target = text;

    CUtf8String pattern;
    if (matchMode != CItemQuery::kMatchStartsWith)
        pattern << "'%'+";
    pattern << SqlTextLiteral(target);
    if (matchMode != CItemQuery::kMatchEndsWith)
        pattern << "+'%'";
    if (hasWildcards)
        pattern << " ESCAPE '" << kLikeEscape << "'";
    return pattern;
}

CUtf8String BuildQuerySql(const CItemQuery& query, const char* column)
{
    if (!IsKnownMatchMode(query.matchMode) || (!query.fromDate.IsEmpty() && !IsSqlDate(query.fromDate)) ||
        (!query.toDate.IsEmpty() && !IsSqlDate(query.toDate)))
        return CUtf8String();

    const CUtf8String dateClause = DateClause(query);
    const char* joiner = dateClause.IsEmpty() ? "" : " and ";
    CUtf8String condition;
    // The download scope matches the whole phrase, unsplit, against enclosure.localfile, with the
    // enclosure rows joined to items through e.feed = i.link.
    if (query.scope == CItemQuery::kScopeDownload)
    {
        condition << ", enclosure AS e WHERE " << dateClause << joiner
                  << "e.feed = i.link and e.localfile LIKE "
                  << SqlLikePattern(query.keywords, query.matchMode);
    }
    else
    {
        std::vector<CUtf8String> words;
        bool isOr = false;
        TokenizeQuery(query.keywords, words, isOr);
        condition << "WHERE " << dateClause << joiner;
        // The words are parenthesised after a date clause because "and" binds tighter than "or":
        // without the parentheses, date and w1 or w2 would let w2 match outside the date range.
        if (!dateClause.IsEmpty())
            condition << "(";
        for (std::size_t i = 0; i < words.size(); ++i)
        {
            if (i > 0)
                condition << (isOr ? " or " : " and ");
            condition << "i." << column << " LIKE " << SqlLikePattern(words[i], query.matchMode);
        }
        if (!dateClause.IsEmpty())
            condition << ")";
    }

    CUtf8String sql = "SELECT i.link, i.title, i.description, i.author, i.category, i.pubdate, i.readstatus, "
                      "i.enclosure, i.attributes FROM item AS i ";
    sql << condition;
    return sql;
}

bool BuildSearchSql(const CItemQuery& query, CUtf8String& sql)
{
    static const char* const kAnyField[] = {"title", "description", "author", "category"};
    static const char* const kTitleAndDescription[] = {"title", "description"};
    static const char* const kTitle[] = {"title"};
    static const char* const kDescription[] = {"description"};
    static const char* const kAuthor[] = {"author"};
    static const char* const kCategory[] = {"category"};
    static const char* const kDownload[] = {""};
    struct Columns
    {
        const char* const* names;
        std::size_t count;
    };
    // One row for each scope value, indexed by query.scope, naming the columns whose SELECTs are
    // unioned. The download row's single empty name only makes the loop run once.
    static const Columns kScopes[] = {{kAnyField, 4}, {kTitleAndDescription, 2},
                                      {kTitle, 1},    {kDescription, 1},
                                      {kAuthor, 1},   {kCategory, 1},
                                      {kDownload, 1}};

    sql.Empty();
    if (query.scope < 0 || query.scope >= static_cast<int>(std::size(kScopes)))
        return false;
    const Columns& columns = kScopes[query.scope];
    for (std::size_t i = 0; i < columns.count; ++i)
    {
        const CUtf8String statement = BuildQuerySql(query, columns.names[i]);
        // A refusal depends only on the match mode and dates, so it comes at the first column, and
        // the text is cleared anyway.
        if (statement.IsEmpty())
        {
            sql.Empty();
            return false;
        }
        if (i > 0)
            sql << " UNION ";
        sql << statement;
    }
    return true;
}
