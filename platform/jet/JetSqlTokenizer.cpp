/*
 * Lexes a Jet SQL statement in a single pass, Lex, which both public entry points drive through a
 * callback. Tokenize builds tokens with their values decoded. Shape copies the text between
 * literals and replaces each literal with a one-byte mark. Token raw views and literal views point
 * into the caller's statement, so they stay valid only as long as that text does.
 * AppendLiteralText decodes literal text; Tokenize calls it right away, and a later caller can use
 * it with the literals Shape returns.
 */
#include "platform/jet/JetSqlTokenizer.h"

#include "foundation/text/TextScrambler.h"
#include "platform/jet/JetError.h"

namespace
{

const char kSource[] = "JetSqlTranslator";

[[noreturn]] void Refuse(const std::string& description)
{
    throw JetError(kJetErrCommand, kSource, description);
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsWordStart(char c)
{
    // Bytes at or above 0x80 count as letters, so a UTF-8 name lexes as one Word without being
    // checked.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

bool IsWordChar(char c)
{
    return IsWordStart(c) || IsDigit(c);
}

// One UTF-16 code unit from four hex digits, low byte first ("4100" is 'A'). The lexer has
// checked the digits.
char16_t HexUnit(const char* digits)
{
    // Second example: the digits "E900" give the unit 0x00E9.
    return static_cast<char16_t>((HexDigitValue(digits[2]) << 12) | (HexDigitValue(digits[3]) << 8) |
                                 (HexDigitValue(digits[0]) << 4) | HexDigitValue(digits[1]));
}

// Writes 2 to 4 bytes and returns the new end. The lead byte is always at least 0xC0, so callers
// write code points below 0x80 themselves. For example, 0xE9 becomes 0xC3 0xA9.
char* PutUtf8(char* out, char32_t code)
{
    if (code < 0x800)
    {
        *out++ = static_cast<char>(0xC0 | (code >> 6));
    }
    else if (code < 0x10000)
    {
        *out++ = static_cast<char>(0xE0 | (code >> 12));
        *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    }
    else
    {
        *out++ = static_cast<char>(0xF0 | (code >> 18));
        *out++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    }
    *out++ = static_cast<char>(0x80 | (code & 0x3F));
    return out;
}

// Straight from the digits to UTF-8, without an intermediate UTF-16 string: the room a unit can
// need (three bytes; four for a pair of two units) is made once and the text cut to size after.
void AppendHexText(std::string_view digits, std::string& out)
{
    const std::size_t base = out.size();
    // Each group of four digits gets three bytes of room. A surrogate pair spans eight digits (six
    // bytes of room) but writes four bytes, and U+FFFD writes three, so writing never passes the
    // room made here.
    out.resize(base + digits.size() / 4 * 3);
    char* write = out.data() + base;
    const char* p = digits.data();
    const char* const end = p + digits.size();
    while (p < end)
    {
        const char16_t unit = HexUnit(p);
        p += 4;
        if (unit < 0x80)
            *write++ = static_cast<char>(unit);
        else if (unit < 0xD800 || unit > 0xDFFF)
            write = PutUtf8(write, unit);
        else if (unit <= 0xDBFF && p < end && HexUnit(p) >= 0xDC00 && HexUnit(p) <= 0xDFFF)
        {
            write =
                PutUtf8(write, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(HexUnit(p)) - 0xDC00));
            p += 4;
        }
        else
            write = PutUtf8(write, 0xFFFD);
    }
    out.resize(static_cast<std::size_t>(write - out.data()));
}

// '...' or "..." with the quotes around it; a doubled quote inside stands for one.
void AppendUnquoted(std::string_view quoted, std::string& out)
{
    // The lexer guarantees that quoted has at least two characters, starts and ends with the same
    // quote, and has every inner quote doubled.
    const char quote = quoted.front();
    const std::string_view inner = quoted.substr(1, quoted.size() - 2);
    std::size_t from = 0;
    // Example: for 'a''b' the inner text is a''b. The first quote is at 1, so "a'" is appended and
    // the search resumes at 3, past the pair; then "b" is appended, giving a'b.
    for (std::size_t at = inner.find(quote); at != std::string_view::npos; at = inner.find(quote, from))
    {
        out.append(inner.substr(from, at + 1 - from));
        from = at + 2;
    }
    out.append(inner.substr(from));
}

// The one lexer behind Tokenize and Shape, so that both find the same tokens and refuse the same
// texts. sink(kind, start, end) receives each token's place in the statement.
template <class Sink> void Lex(std::string_view sql, Sink&& sink)
{
    std::size_t i = 0;
    const std::size_t n = sql.size();
    while (i < n)
    {
        const char c = sql[i];
        if (IsBlank(c))
        {
            ++i;
            continue;
        }
        const std::size_t start = i;
        // The ';' itself is never passed to the sink.
        if (c == ';')
        {
            for (++i; i < n; ++i)
                if (!IsBlank(sql[i]) && sql[i] != ';')
                    Refuse("Characters found after end of SQL statement.");
            break;
        }
        // Checked before the number case because "0x" begins with a digit.
        if (c == '0' && i + 1 < n && (sql[i + 1] == 'x' || sql[i + 1] == 'X'))
        {
            i += 2;
            while (i < n && HexDigitValue(sql[i]) >= 0)
                ++i;
            // A letter right after the digits, as in 0x41G, is refused so that the text does not
            // split into a hex literal and a word.
            if (i < n && IsWordChar(sql[i]))
                Refuse("Malformed hexadecimal literal near '" +
                       std::string(sql.substr(start, i + 1 - start)) + "'.");
            const std::size_t digits = i - start - 2;
            // Each character needs exactly four digits, so "0x" with no digits and "0x414" are
            // both refused.
            if (digits == 0 || digits % 4 != 0)
                Refuse("The hexadecimal text literal 0x" + std::string(sql.substr(start + 2, digits)) +
                       " is not a whole number of characters.");
            sink(JetTokenKind::HexText, start, i);
            continue;
        }
        // A leading '.' starts a number only when a digit follows, so in "T.a" the '.' stays an
        // operator.
        if (IsDigit(c) || (c == '.' && i + 1 < n && IsDigit(sql[i + 1])))
        {
            while (i < n && IsDigit(sql[i]))
                ++i;
            if (i < n && sql[i] == '.')
                for (++i; i < n && IsDigit(sql[i]);)
                    ++i;
            // The exponent is taken only if digits follow the 'e' and optional sign. In "1e" or
            // "1e+", i stays on the 'e', and the word-character check below refuses the number.
            if (i < n && (sql[i] == 'e' || sql[i] == 'E'))
            {
                std::size_t j = i + 1;
                if (j < n && (sql[j] == '+' || sql[j] == '-'))
                    ++j;
                if (j < n && IsDigit(sql[j]))
                    for (i = j; i < n && IsDigit(sql[i]);)
                        ++i;
            }
            if (i < n && IsWordChar(sql[i]))
                Refuse("Malformed number near '" + std::string(sql.substr(start, i + 1 - start)) + "'.");
            sink(JetTokenKind::Number, start, i);
            continue;
        }
        if (IsWordStart(c))
        {
            while (i < n && IsWordChar(sql[i]))
                ++i;
            sink(JetTokenKind::Word, start, i);
            continue;
        }
        if (c == '\'' || c == '"')
        {
            bool closed = false;
            for (++i; i < n; ++i)
            {
                if (sql[i] != c)
                    continue;
                // A doubled quote stands for one quote inside the string, so scanning goes on past
                // both.
                if (i + 1 < n && sql[i + 1] == c)
                {
                    ++i;
                    continue;
                }
                closed = true;
                ++i;
                break;
            }
            if (!closed)
                Refuse("Unterminated string in the command text.");
            sink(JetTokenKind::String, start, i);
            continue;
        }
        if (c == '[')
        {
            // Brackets allow no escape: the first ']' ends the name, so a name can never contain
            // ']'.
            const std::size_t close = sql.find(']', i + 1);
            if (close == std::string_view::npos)
                Refuse("Unterminated bracketed name in the command text.");
            if (close == i + 1)
                Refuse("Empty bracketed name in the command text.");
            i = close + 1;
            sink(JetTokenKind::Name, start, i);
            continue;
        }
        // Operators: two-character ones first. Nothing else is Jet SQL; in particular SQLite's
        // parameter marks (? : @ $), comment starts and quoted-name marks must not slip through.
        if (i + 1 < n)
        {
            const std::string_view two = sql.substr(i, 2);
            if (two == "<>" || two == "<=" || two == ">=" || two == "!=")
            {
                i += 2;
                sink(JetTokenKind::Operator, start, i);
                continue;
            }
        }
        // Any character not listed, such as a lone '!', '?', ':', '@', '$' or ';' inside the text,
        // reaches the default and is refused.
        switch (c)
        {
        case '(':
        case ')':
        case ',':
        case '.':
        case '*':
        case '/':
        case '+':
        case '-':
        case '&':
        case '=':
        case '<':
        case '>':
            ++i;
            sink(JetTokenKind::Operator, start, i);
            continue;
        default:
            Refuse(std::string("Unexpected character '") + c + "' in the command text.");
        }
    }
}

} // namespace

std::vector<JetSqlToken> JetSqlTokenizer::Tokenize(std::string_view sql)
{
    std::vector<JetSqlToken> tokens;
    // A rough estimate of the token count, to avoid most reallocations. emplace_back returns the
    // new token so its value can be filled in place.
    tokens.reserve(sql.size() / 6 + 4);
    Lex(sql, [&](JetTokenKind kind, std::size_t start, std::size_t end) {
        const std::string_view raw = sql.substr(start, end - start);
        JetSqlToken& token = tokens.emplace_back(JetSqlToken{kind, raw, {}});
        if (kind == JetTokenKind::String || kind == JetTokenKind::HexText)
            AppendLiteralText({kind, raw}, token.value);
        else if (kind == JetTokenKind::Name)
            token.value.assign(raw.substr(1, raw.size() - 2));
    });
    return tokens;
}

void JetSqlTokenizer::Shape(std::string_view sql, std::string& shape, std::vector<JetSqlLiteral>& literals)
{
    shape.clear();
    literals.clear();
    std::size_t copied = 0;
    Lex(sql, [&](JetTokenKind kind, std::size_t start, std::size_t end) {
        // Words, names and operators stay in the copied text; only literals become marks. So
        // "WHERE a = 5 AND b = 'x'" becomes "WHERE a = " + kWholeNumberMark + " AND b = " +
        // kTextMark, with the literals 5 and 'x'. Blanks are copied as written, so statements that
        // differ only in spacing have different shapes.
        if (kind != JetTokenKind::String && kind != JetTokenKind::HexText && kind != JetTokenKind::Number)
            return;
        const std::string_view raw = sql.substr(start, end - start);
        shape.append(sql.substr(copied, start - copied));
        if (kind != JetTokenKind::Number)
            shape += kTextMark;
        else
            shape += raw.find_first_of(".eE") == std::string_view::npos ? kWholeNumberMark : kOtherNumberMark;
        copied = end;
        literals.push_back({kind, raw});
    });
    // The text after the last literal, or the whole statement if it has no literals.
    shape.append(sql.substr(copied));
}

void JetSqlTokenizer::AppendLiteralText(const JetSqlLiteral& literal, std::string& out)
{
    // Skips the "0x" prefix. A Number literal appends nothing, because its value is read from its
    // digits.
    if (literal.kind == JetTokenKind::HexText)
        AppendHexText(literal.raw.substr(2), out);
    else if (literal.kind == JetTokenKind::String)
        AppendUnquoted(literal.raw, out);
}
