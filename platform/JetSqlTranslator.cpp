/*
 * Rewrites one Jet SQL statement as SQLite SQL in a single walk over its tokens. Translation holds
 * the token list, the text being built and a stack of Level records, one per open parenthesis plus
 * the outermost. Run moves an index through the tokens and hands each to Emit, EmitLiteral or
 * EmitSelect; some of these steps also advance the index past the tokens they consume. In SELECT,
 * INSERT, UPDATE and DELETE statements, literals become numbered parameters collected in order in
 * the result, and a TOP count becomes a LIMIT written when its level closes.
 */
#include "platform/JetSqlTranslator.h"

#include "platform/JetError.h"
#include "platform/JetSqlTokenizer.h"

#include <cctype>
#include <charconv>
#include <strings.h>

namespace
{

const char kSource[] = "JetSqlTranslator";

[[noreturn]] void Refuse(const std::string& description)
{
    throw JetError(kJetErrCommand, kSource, description);
}

// The match ignores case but must have the same length, and it applies only to bare words, so a
// bracketed [Select] never counts as the keyword.
bool Is(const JetSqlToken& token, const char* word)
{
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

// A double quote inside is doubled, so the name a"b becomes "a""b".
std::string QuotedName(const std::string& name)
{
    std::string out = "\"";
    for (char c : name)
    {
        out += c;
        if (c == '"')
            out += '"';
    }
    return out + "\"";
}

std::string QuotedText(const std::string& text)
{
    // QuotedText runs for every text literal, bound or not, so a NUL, which 0x0000 can produce, is
    // refused in either case.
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
    // Without '.', 'e' or 'E' the digits are tried as a 64-bit integer. One too large, such as
    // 99999999999999999999, fails from_chars and becomes a real instead.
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
    std::vector<Level> m_levels{1};
};

void Translation::Emit(std::string_view text)
{
    std::string& out = m_result.sql;
    // No space is added at the start, after ( or ., or before ), , or .; a ( right after a letter,
    // digit or underscore is glued on as a call. So COUNT, ( and * give COUNT(*, while = and (
    // give = (.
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
    // Literals stay inline in statements that do not bind, and under ORDER BY or GROUP BY, where a
    // number names a column position. Otherwise a parameter's number is its 1-based place in the
    // list, so WHERE a = 5 AND b = 'x' gives ?1 and ?2.
    if (!m_result.bindsLiterals || m_levels.back().inOrderBy)
    {
        Emit(inlineText);
        return;
    }
    m_result.parameters.push_back(std::move(value));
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
    // The count takes its parameter number now, before any literal later in the select list, while
    // the LIMIT text is written only when the level closes; the explicit ?N numbers keep the two
    // in step. SELECT TOP 5 * FROM t becomes SELECT * FROM t LIMIT ?1, with 5 bound.
    if (m_result.bindsLiterals)
    {
        m_result.parameters.push_back(NumberValue(count->raw));
        m_levels.back().limit = "LIMIT ?" + std::to_string(m_result.parameters.size());
    }
    else
        m_levels.back().limit = "LIMIT " + std::string(count->raw);
    i += 2;
}

JetTranslation Translation::Run()
{
    if (m_tokens.empty())
        Refuse("Invalid SQL statement; expected 'DELETE', 'INSERT', 'SELECT', or 'UPDATE'.");
    const JetSqlToken& first = m_tokens.front();
    const bool isUpdate = Is(first, "UPDATE");
    const bool isDelete = Is(first, "DELETE");
    m_result.modifiesRows = isUpdate || isDelete || Is(first, "INSERT");
    // Any other leading word keeps every literal inline.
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
            if (IsNameToken(token) && next && IsOp(*next, ".") && column && IsNameToken(*column) && equals &&
                IsOp(*equals, "="))
            {
                // Skips the table name and the dot, so SET t.a = 1, t.b = 2 becomes SET a = ?1, b
                // = ?2; assignmentStart is set again at each top-level comma.
                i += 2;
                continue;
            }
        }

        switch (token.kind)
        {
        case JetTokenKind::Word:
            // A word after a dot is a column or table name, so no keyword rewrite applies to it.
            if (qualified)
                Emit(token.raw);
            else if (Is(token, "SELECT"))
            {
                EmitSelect(i);
                continue;
            }
            else if (Is(token, "UNION") || Is(token, "EXCEPT") || Is(token, "INTERSECT"))
            {
                // A pending TOP would be written after the whole compound, so it is refused.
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
                // Only a top-level clause ends the SET list; a WHERE inside a subquery of an
                // assignment leaves it open.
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
                Emit(Is(token, "NOW") ? "datetime('now','localtime')" : "date('now','localtime')");
                i += 2;
            }
            else
                Emit(token.raw);
            break;
        case JetTokenKind::Name:
            Emit(QuotedName(token.value));
            break;
        case JetTokenKind::String:
        case JetTokenKind::HexText:
            EmitLiteral(JetValue::Text(token.value), QuotedText(token.value));
            break;
        case JetTokenKind::Number:
            EmitLiteral(NumberValue(token.raw), std::string(token.raw));
            break;
        case JetTokenKind::Operator:
            // The * of DELETE * FROM is dropped, since SQLite does not take it there.
            if (IsOp(token, "*") && i == 1 && isDelete && next && Is(*next, "FROM"))
                break; // DELETE * FROM
            // A + beside a text literal is concatenation. Between names or numbers it stays
            // arithmetic, since their types are not known here.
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
                // A TOP inside these parentheses gets its LIMIT just before the closing one.
                if (!m_levels.back().limit.empty())
                    Emit(m_levels.back().limit);
                m_levels.pop_back();
                Emit(")");
            }
            else
            {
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
    // A top-level TOP is written last, after any ORDER BY.
    if (!m_levels.back().limit.empty())
        Emit(m_levels.back().limit);
    return std::move(m_result);
}

} // namespace

// Tokenizer errors and translation refusals both reach the caller as JetError with kJetErrCommand.
JetTranslation JetSqlTranslator::Translate(std::string_view jetSql)
{
    return Translation(JetSqlTokenizer::Tokenize(jetSql)).Run();
}
