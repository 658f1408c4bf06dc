/*
 * Splits Jet SQL text into tokens in one left-to-right pass. An index walks the text, the first
 * character of each token picks a branch, and that branch moves the index past the token and
 * appends it. Every token's raw part is a view into the caller's text, so the tokens must not
 * outlive it; only quoted, bracketed and hexadecimal tokens carry an owned value. Malformed input
 * throws through Refuse, so a returned vector covers the whole text up to any ';'.
 */
#include "platform/JetSqlTokenizer.h"
#include "foundation/TextScrambler.h"

#include "platform/JetError.h"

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

// Any byte from 0x80 up starts or continues a word, so UTF-8 names can stand unbracketed.
bool IsWordStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

bool IsWordChar(char c)
{
    return IsWordStart(c) || IsDigit(c);
}

// This is the same encoding as the XML writer's; here it also receives U+FFFD and any single unit
// that is not a surrogate.
void AppendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80)
        out += static_cast<char>(code);
    else if (code < 0x800)
    {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    else if (code < 0x10000)
    {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Four hex digits per UTF-16 code unit, low byte first ("4100" is 'A').
std::string DecodeHexText(std::string_view digits)
{
    // Empty digits come from a bare 0x; 0x410, with three digits, is refused as well.
    if (digits.empty() || digits.size() % 4 != 0)
        Refuse("The hexadecimal text literal 0x" + std::string(digits) +
               " is not a whole number of characters.");
    std::vector<char16_t> units;
    units.reserve(digits.size() / 4);
    for (std::size_t i = 0; i < digits.size(); i += 4)
    {
        // Each group is two bytes, low first. E900 gives low 0xE9 and high 0x00, so the unit is
        // U+00E9, which is written as bytes C3 A9.
        const int low = HexDigitValue(digits[i]) * 16 + HexDigitValue(digits[i + 1]);
        const int high = HexDigitValue(digits[i + 2]) * 16 + HexDigitValue(digits[i + 3]);
        units.push_back(static_cast<char16_t>(high * 256 + low));
    }
    std::string text;
    text.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i)
    {
        const char16_t unit = units[i];
        // A high surrogate followed by a low one joins into one code point: D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF)
        {
            AppendUtf8(text, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(units[i + 1]) - 0xDC00));
            ++i;
        }
        else if (unit >= 0xD800 && unit <= 0xDFFF)
            AppendUtf8(text, 0xFFFD);
        else
            AppendUtf8(text, unit);
    }
    return text;
}

} // namespace

std::vector<JetSqlToken> JetSqlTokenizer::Tokenize(std::string_view sql)
{
    std::vector<JetSqlToken> tokens;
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
        // The ';' itself yields no token. Scanning stops there, after checking that the rest holds
        // only blanks and semicolons.
        if (c == ';')
        {
            for (++i; i < n; ++i)
                if (!IsBlank(sql[i]) && sql[i] != ';')
                    Refuse("Characters found after end of SQL statement.");
            break;
        }
        // Checked before numbers because a hexadecimal literal also starts with the digit 0.
        if (c == '0' && i + 1 < n && (sql[i + 1] == 'x' || sql[i + 1] == 'X'))
        {
            i += 2;
            while (i < n && HexDigitValue(sql[i]) >= 0)
                ++i;
            // The hex run stops at the first non-hex character. If that is still a letter, digit
            // or underscore, as the G in 0x41G0, the literal is refused rather than split into two
            // tokens.
            if (i < n && IsWordChar(sql[i]))
                Refuse("Malformed hexadecimal literal near '" +
                       std::string(sql.substr(start, i + 1 - start)) + "'.");
            tokens.push_back({JetTokenKind::HexText, sql.substr(start, i - start),
                              DecodeHexText(sql.substr(start + 2, i - start - 2))});
            continue;
        }
        // A number may start with a dot only when a digit follows, so a lone '.' falls through to
        // the operators.
        if (IsDigit(c) || (c == '.' && i + 1 < n && IsDigit(sql[i + 1])))
        {
            while (i < n && IsDigit(sql[i]))
                ++i;
            if (i < n && sql[i] == '.')
                for (++i; i < n && IsDigit(sql[i]);)
                    ++i;
            // The exponent is taken only when digits follow it. Otherwise i stays on the e, and
            // the check below refuses 1e or 1e+ as malformed.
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
            tokens.push_back({JetTokenKind::Number, sql.substr(start, i - start), {}});
            continue;
        }
        if (IsWordStart(c))
        {
            while (i < n && IsWordChar(sql[i]))
                ++i;
            tokens.push_back({JetTokenKind::Word, sql.substr(start, i - start), {}});
            continue;
        }
        // Both quote kinds make a text literal here, not a name. A doubled quote stands for one,
        // so 'it''s' has the value it's, while raw keeps the quotes.
        if (c == '\'' || c == '"')
        {
            std::string value;
            bool closed = false;
            for (++i; i < n; ++i)
            {
                if (sql[i] != c)
                {
                    value += sql[i];
                    continue;
                }
                if (i + 1 < n && sql[i + 1] == c)
                {
                    value += c;
                    ++i;
                    continue;
                }
                closed = true;
                ++i;
                break;
            }
            if (!closed)
                Refuse("Unterminated string in the command text.");
            tokens.push_back({JetTokenKind::String, sql.substr(start, i - start), std::move(value)});
            continue;
        }
        if (c == '[')
        {
            // Nothing escapes ']' inside brackets. In [a]]b] the name ends at the first ']', and
            // the second ']' is then refused as an unexpected character.
            const std::size_t close = sql.find(']', i + 1);
            if (close == std::string_view::npos)
                Refuse("Unterminated bracketed name in the command text.");
            if (close == i + 1)
                Refuse("Empty bracketed name in the command text.");
            tokens.push_back({JetTokenKind::Name, sql.substr(start, close + 1 - start),
                              std::string(sql.substr(i + 1, close - i - 1))});
            i = close + 1;
            continue;
        }
        // Operators: two-character ones first. Nothing else is Jet SQL; in particular SQLite's
        // parameter marks (? : @ $), comment starts and quoted-name marks must not slip through.
        if (i + 1 < n)
        {
            const std::string_view two = sql.substr(i, 2);
            if (two == "<>" || two == "<=" || two == ">=" || two == "!=")
            {
                tokens.push_back({JetTokenKind::Operator, two, {}});
                i += 2;
                continue;
            }
        }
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
            tokens.push_back({JetTokenKind::Operator, sql.substr(i, 1), {}});
            ++i;
            continue;
        default:
            Refuse(std::string("Unexpected character '") + c + "' in the command text.");
        }
    }
    return tokens;
}
