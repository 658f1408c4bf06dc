/*
 * Turns one Jet SQL statement into SQLite SQL plus bound parameters. Translate first works out the
 * statement's shape. If the shared ShapeCache knows the shape, the cached SQL is reused and the
 * parameters are rebuilt from the literals. Otherwise Translation walks the tokens and rewrites
 * Jet forms: TOP, TRUE and FALSE, NOW() and DATE(), '&' and text '+', bracketed names, and SET
 * table.column. It also turns literals into ?N parameters for SELECT, INSERT, UPDATE and DELETE. A
 * result is cached only when every literal became a parameter, so the cached text fits any literal
 * values of that shape.
 */
#include "platform/jet/JetSqlTranslator.h"

#include "platform/jet/JetError.h"
#include "platform/jet/JetSqlTokenizer.h"

#include <cctype>
#include <charconv>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <strings.h>
#include <unordered_map>

namespace
{

const char kSource[] = "JetSqlTranslator";

[[noreturn]] void Refuse(const std::string& description)
{
    throw JetError(kJetErrCommand, kSource, description);
}

bool Is(const JetSqlToken& token, const char* word)
{
    // The length check comes first so that a longer word such as SELECTED does not match SELECT.
    // strncasecmp then compares the whole word, ignoring ASCII case.
    return token.kind == JetTokenKind::Word && token.raw.size() == std::char_traits<char>::length(word) &&
           strncasecmp(token.raw.data(), word, token.raw.size()) == 0;
}

bool IsOp(const JetSqlToken& token, std::string_view op)
{
    return token.kind == JetTokenKind::Operator && token.raw == op;
}

bool IsText(const JetSqlToken& token)
{
    return token.kind == JetTokenKind::String || token.kind == JetTokenKind::HexText;
}

bool IsNameToken(const JetSqlToken& token)
{
    return token.kind == JetTokenKind::Word || token.kind == JetTokenKind::Name;
}

std::string QuotedText(const std::string& text)
{
    // Used only for text written inline. Each quote is doubled, so it's becomes 'it''s'.
    if (text.find('\0') != std::string::npos)
        Refuse("A text literal with a NUL character cannot stand in this statement.");
    std::string out = "'";
    for (char c : text)
    {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out + "'";
}

JetValue NumberValue(std::string_view digits)
{
    // For example, "42" gives Integer 42, and "1.5" or "1e3" give Real. A whole number too large
    // for 64 bits fails from_chars and falls through to Real.
    if (digits.find_first_of(".eE") == std::string_view::npos)
    {
        std::int64_t value = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (error == std::errc() && end == digits.data() + digits.size())
            return JetValue::Integer(value);
    }
    double value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return JetValue::Real(value);
}

// Per parenthesis level: a pending LIMIT (from TOP) and whether numbers are column positions.
struct Level
{
    std::string limit;
    bool inOrderBy = false;
};

class Translation
{
public:
    explicit Translation(std::vector<JetSqlToken> tokens) : m_tokens(std::move(tokens)) {}

    JetTranslation Run();

private:
    void Emit(std::string_view text);
    void EmitLiteral(JetValue value, const std::string& inlineText);
    void EmitSelect(std::size_t& i);
    const JetSqlToken* At(std::size_t i) const { return i < m_tokens.size() ? &m_tokens[i] : nullptr; }

    std::vector<JetSqlToken> m_tokens;
    JetTranslation m_result;
    // Starts with one level for the whole statement. '(' pushes a level and ')' pops one, so
    // back() is always the innermost open parenthesis.
    std::vector<Level> m_levels{1};
};

void Translation::Emit(std::string_view text)
{
    std::string& out = m_result.sql;
    // No space is added at the start, after '(' or '.', before ')', ',' or '.', or before '(' that
    // follows a word character. So COUNT ( * ) comes out as "COUNT(*)" and a , b as "a, b".
    const bool glued = out.empty() || out.back() == '(' || out.back() == '.' || text == ")" || text == "," ||
                       text == "." ||
                       (text == "(" && !out.empty() && out.back() != ' ' && out.back() != ',' &&
                        (std::isalnum(static_cast<unsigned char>(out.back())) || out.back() == '_'));
    if (!glued)
        out += ' ';
    out += text;
}

void Translation::EmitLiteral(JetValue value, const std::string& inlineText)
{
    // A literal is written inline when the statement is not one of the four binding kinds (DDL,
    // for example), or inside ORDER BY or GROUP BY, where a bare number names a column position.
    if (!m_result.bindsLiterals || m_levels.back().inOrderBy)
    {
        Emit(inlineText);
        return;
    }
    m_result.parameters.push_back(std::move(value));
    // N is the parameter count after the push, so the first parameter is ?1.
    Emit("?" + std::to_string(m_result.parameters.size()));
}

void Translation::EmitSelect(std::size_t& i)
{
    Emit(m_tokens[i].raw);
    ++i;
    if (const JetSqlToken* next = At(i); next && (Is(*next, "DISTINCT") || Is(*next, "ALL")))
    {
        Emit(next->raw);
        ++i;
    }
    const JetSqlToken* top = At(i);
    if (!top || !Is(*top, "TOP"))
        return;
    const JetSqlToken* count = At(i + 1);
    if (!count || count->kind != JetTokenKind::Number ||
        count->raw.find_first_of(".eE") != std::string_view::npos)
        Refuse("TOP must be followed by a whole number.");
    if (const JetSqlToken* percent = At(i + 2); percent && Is(*percent, "PERCENT"))
        Refuse("TOP ... PERCENT is not supported.");
    if (m_result.bindsLiterals)
    {
        // The count is pushed now, so parameter order matches literal order even though the LIMIT
        // text is written later. For example, "SELECT TOP 5 * FROM T WHERE a = 7" becomes "SELECT
        // * FROM T WHERE a = ?2 LIMIT ?1" with the parameters 5 and 7.
        m_result.parameters.push_back(NumberValue(count->raw));
        m_levels.back().limit = "LIMIT ?" + std::to_string(m_result.parameters.size());
    }
    else
        m_levels.back().limit = "LIMIT " + std::string(count->raw);
    // Steps over TOP and its count. The caller goes on without its own ++i.
    i += 2;
}

JetTranslation Translation::Run()
{
    if (m_tokens.empty())
        Refuse("Invalid SQL statement; expected 'DELETE', 'INSERT', 'SELECT', or 'UPDATE'.");
    const JetSqlToken& first = m_tokens.front();
    const bool isUpdate = Is(first, "UPDATE");
    const bool isDelete = Is(first, "DELETE");
    // The first token alone decides both flags.
    m_result.modifiesRows = isUpdate || isDelete || Is(first, "INSERT");
    m_result.bindsLiterals = m_result.modifiesRows || Is(first, "SELECT");

    bool inSet = false;
    bool assignmentStart = false;
    std::size_t i = 0;
    while (i < m_tokens.size())
    {
        const JetSqlToken& token = m_tokens[i];
        const JetSqlToken* previous = i > 0 ? &m_tokens[i - 1] : nullptr;
        const JetSqlToken* next = At(i + 1);
        const bool qualified = previous && IsOp(*previous, ".");

        // SET table.column = ...: SQLite takes bare column names there.
        if (inSet && assignmentStart)
        {
            assignmentStart = false;
            const JetSqlToken* column = At(i + 2);
            const JetSqlToken* equals = At(i + 3);
            // For example, "UPDATE T SET T.a = 1, [T].b = 2" gives "UPDATE T SET a = ?1, b = ?2".
            // The table and dot are skipped, and the column is emitted on the next pass.
            if (IsNameToken(token) && next && IsOp(*next, ".") && column && IsNameToken(*column) && equals &&
                IsOp(*equals, "="))
            {
                i += 2;
                continue;
            }
        }

        switch (token.kind)
        {
        case JetTokenKind::Word:
            // A word after '.' is part of a qualified name. It is emitted as written, so names
            // such as Date or True are not rewritten as keywords.
            if (qualified)
                Emit(token.raw);
            else if (Is(token, "SELECT"))
            {
                EmitSelect(i);
                continue;
            }
            else if (Is(token, "UNION") || Is(token, "EXCEPT") || Is(token, "INTERSECT"))
            {
                // A TOP waiting on an earlier arm of the compound at this level is refused.
                if (!m_levels.back().limit.empty())
                    Refuse("TOP is not supported in a compound query.");
                m_levels.back().inOrderBy = false;
                Emit(token.raw);
            }
            else if ((Is(token, "ORDER") || Is(token, "GROUP")) && next && Is(*next, "BY"))
            {
                m_levels.back().inOrderBy = true;
                Emit(token.raw);
                Emit(next->raw);
                ++i;
            }
            else if (Is(token, "WHERE") || Is(token, "HAVING") || Is(token, "FROM"))
            {
                m_levels.back().inOrderBy = false;
                // A top-level FROM or WHERE ends the SET list. Inside parentheses the same
                // keywords belong to a subquery and leave the list open.
                if (m_levels.size() == 1)
                    inSet = false;
                Emit(token.raw);
            }
            else if (Is(token, "SET") && isUpdate && m_levels.size() == 1)
            {
                inSet = true;
                assignmentStart = true;
                Emit(token.raw);
            }
            else if ((Is(token, "TRUE") || Is(token, "FALSE")) && !(next && IsOp(*next, "(")))
                Emit(Is(token, "TRUE") ? "(-1)" : "0");
            else if ((Is(token, "NOW") || Is(token, "DATE")) && next && IsOp(*next, "(") && At(i + 2) &&
                     IsOp(*At(i + 2), ")"))
            {
                // Only the no-argument forms NOW() and DATE() are rewritten. Adding 2 steps over
                // '(' and ')'.
                Emit(Is(token, "NOW") ? "datetime('now','localtime')" : "date('now','localtime')");
                i += 2;
            }
            else
                Emit(token.raw);
            break;
        case JetTokenKind::Name:
            // The bracket contents become a double-quoted SQLite identifier.
            Emit(JetQuotedName(token.value));
            break;
        case JetTokenKind::String:
        case JetTokenKind::HexText:
            EmitLiteral(JetValue::Text(token.value), QuotedText(token.value));
            break;
        case JetTokenKind::Number:
            EmitLiteral(NumberValue(token.raw), std::string(token.raw));
            break;
        case JetTokenKind::Operator:
            // DELETE * FROM T becomes DELETE FROM T. This applies only when '*' is the second
            // token.
            if (IsOp(token, "*") && i == 1 && isDelete && next && Is(*next, "FROM"))
                break; // DELETE * FROM
            // A '+' next to a text literal is Jet concatenation. So a + 'x' becomes a || ?1, while
            // a + b stays addition.
            if (IsOp(token, "+") && ((previous && IsText(*previous)) || (next && IsText(*next))))
                Emit("||");
            else if (IsOp(token, "&"))
                Emit("||");
            else if (IsOp(token, "("))
            {
                Emit("(");
                m_levels.emplace_back();
            }
            else if (IsOp(token, ")"))
            {
                if (m_levels.size() == 1)
                    Refuse("Unbalanced ')' in the command text.");
                // The waiting LIMIT goes inside the closing parenthesis, so it ends the subquery
                // that had the TOP.
                if (!m_levels.back().limit.empty())
                    Emit(m_levels.back().limit);
                m_levels.pop_back();
                Emit(")");
            }
            else
            {
                // Only a top-level comma starts the next assignment. Commas in function arguments
                // or subqueries sit at deeper levels.
                if (IsOp(token, ",") && inSet && m_levels.size() == 1)
                    assignmentStart = true;
                Emit(token.raw);
            }
            break;
        }
        ++i;
    }
    if (m_levels.size() != 1)
        Refuse("Unbalanced '(' in the command text.");
    // A top-level TOP puts its LIMIT at the very end, after any ORDER BY.
    if (!m_levels.back().limit.empty())
        Emit(m_levels.back().limit);
    return std::move(m_result);
}

// The translated text of a statement shape whose literals all became parameters, in order.
struct CachedShape
{
    std::string sql;
    bool modifiesRows = false;
};

// Shared by every connection and thread: the feed jobs run on threads and connections of their
// own, and all of them write the same few statement shapes.
class ShapeCache
{
public:
    std::shared_ptr<const CachedShape> Find(const std::string& shape) const
    {
        std::shared_lock lock(m_mutex);
        const auto found = m_shapes.find(shape);
        // A shared pointer is returned, so the entry stays alive even if another thread clears the
        // cache.
        return found == m_shapes.end() ? nullptr : found->second;
    }

    void Add(const std::string& shape, std::shared_ptr<const CachedShape> entry)
    {
        std::unique_lock lock(m_mutex);
        // Starting over keeps memory bounded when a caller writes ever new shapes.
        if (m_shapes.size() >= kCapacity)
            m_shapes.clear();
        // emplace keeps an existing entry. Two threads adding the same shape store the same text,
        // so it makes no difference which one wins.
        m_shapes.emplace(shape, std::move(entry));
    }

    void Clear()
    {
        std::unique_lock lock(m_mutex);
        m_shapes.clear();
    }

    std::size_t Size() const
    {
        std::shared_lock lock(m_mutex);
        return m_shapes.size();
    }

private:
    static constexpr std::size_t kCapacity = 512;
    mutable std::shared_mutex m_mutex;
    std::unordered_map<std::string, std::shared_ptr<const CachedShape>> m_shapes;
};

ShapeCache& Shapes()
{
    // A function-local static, created on first use; C++ makes that first initialisation
    // thread-safe.
    static ShapeCache cache;
    return cache;
}

} // namespace

std::string JetQuotedName(const std::string& name)
{
    // Each double quote is doubled, so a"b becomes "a""b".
    std::string out = "\"";
    for (char c : name)
    {
        out += c;
        if (c == '"')
            out += '"';
    }
    return out + "\"";
}

JetTranslation JetSqlTranslator::Translate(std::string_view jetSql)
{
    // Reused per thread so that a statement's shape costs no allocation once warm.
    thread_local std::string shape;
    // The literal views point into jetSql and are used only within this call.
    thread_local std::vector<JetSqlLiteral> literals;
    // Shape refuses exactly what Tokenize refuses, so a bad statement throws before the cache is
    // consulted.
    JetSqlTokenizer::Shape(jetSql, shape, literals);

    if (const std::shared_ptr<const CachedShape> cached = Shapes().Find(shape))
    {
        JetTranslation result;
        result.sql = cached->sql;
        // Only results that bind their literals are ever cached, so this is always true on a cache
        // hit.
        result.bindsLiterals = true;
        result.modifiesRows = cached->modifiesRows;
        result.parameters.reserve(literals.size());
        for (const JetSqlLiteral& literal : literals)
        {
            // Rebuilt in literal order, the same order in which Run would have pushed them.
            if (literal.kind == JetTokenKind::Number)
            {
                result.parameters.push_back(NumberValue(literal.raw));
                continue;
            }
            std::string text;
            JetSqlTokenizer::AppendLiteralText(literal, text);
            result.parameters.push_back(JetValue::Text(std::move(text)));
        }
        return result;
    }

    // For example, ORDER BY 2 writes the 2 inline, leaving one parameter fewer than there are
    // literals, so that result is not cached.
    JetTranslation result = Translation(JetSqlTokenizer::Tokenize(jetSql)).Run();
    // Parameters come in the order of the literals; as many of them means none was written
    // inline (DDL, ORDER BY positions), so the text depends on the shape alone.
    if (result.bindsLiterals && result.parameters.size() == literals.size())
        Shapes().Add(shape,
                     std::make_shared<const CachedShape>(CachedShape{result.sql, result.modifiesRows}));
    return result;
}

std::size_t JetSqlTranslator::CachedShapeCount()
{
    return Shapes().Size();
}

void JetSqlTranslator::ClearShapeCache()
{
    // Later statements are translated in full again and then re-added.
    Shapes().Clear();
}
