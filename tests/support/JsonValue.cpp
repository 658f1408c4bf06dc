/*
 * A recursive-descent reader turns one JSON text into a JsonValue tree. JsonValue::Parse builds a
 * JsonParser over the caller's text, and ParseDocument reads one value through ParseValue, which
 * picks a branch by the first non-blank character and recurses for members and elements. Malformed
 * input is thrown as std::runtime_error and caught in Parse. The parser holds only a reference to
 * the text and a read offset, so it lives only for the call. The indexing operators return a
 * shared Null value for absent keys and out-of-range indexes instead of throwing.
 */
#include "tests/support/JsonValue.h"

#include <cstdlib>
#include <stdexcept>

namespace quenlark::test
{

class JsonParser
{
public:
    explicit JsonParser(const std::string& text) : m_text(text) {}

    JsonValue ParseDocument()
    {
        JsonValue value = ParseValue();
        SkipBlanks();
        // Only blanks may follow the value: for "1 2" the number ends at offset 1, blanks are
        // skipped to offset 2, and the parser throws.
        if (m_at != m_text.size())
            throw std::runtime_error("text after the value at " + std::to_string(m_at));
        return value;
    }

private:
    void SkipBlanks()
    {
        while (m_at < m_text.size() &&
               (m_text[m_at] == ' ' || m_text[m_at] == '\n' || m_text[m_at] == '\r' || m_text[m_at] == '\t'))
            ++m_at;
    }

    // Skips blanks and peeks without consuming; callers advance m_at once they accept the
    // character. It throws at the end of the text, so every loop that calls it ends on truncated
    // input.
    char Next()
    {
        SkipBlanks();
        if (m_at >= m_text.size())
            throw std::runtime_error("unexpected end");
        return m_text[m_at];
    }

    void Expect(const char* word)
    {
        const std::string expected(word);
        // A truncated word compares unequal, so it fails here rather than matching part of the
        // word.
        if (m_text.compare(m_at, expected.size(), expected) != 0)
            throw std::runtime_error("expected " + expected + " at " + std::to_string(m_at));
        m_at += expected.size();
    }

    // Encodes a code point as one to four UTF-8 bytes; for example, U+00E9 is below 0x800, so it
    // becomes 0xC3 (0xC0 | 0xE9 >> 6) then 0xA9 (0x80 | 0x29).
    static void AppendUtf8(std::string& out, unsigned code)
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

    std::string ParseString()
    {
        Expect("\"");
        std::string out;
        // An escaped quote never ends the loop because the backslash branch consumes the character
        // after the backslash.
        while (m_at < m_text.size() && m_text[m_at] != '"')
        {
            char c = m_text[m_at++];
            if (c != '\\')
            {
                out += c;
                continue;
            }
            // A backslash as the last character ends the loop, and the closing Expect then throws.
            if (m_at >= m_text.size())
                break;
            c = m_text[m_at++];
            switch (c)
            {
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'u':
            {
                unsigned code =
                    static_cast<unsigned>(std::strtoul(m_text.substr(m_at, 4).c_str(), nullptr, 16));
                m_at += 4;
                if (code >= 0xD800 && code < 0xDC00 && m_text.compare(m_at, 2, "\\u") == 0)
                {
                    const unsigned low =
                        static_cast<unsigned>(std::strtoul(m_text.substr(m_at + 2, 4).c_str(), nullptr, 16));
                    m_at += 6;
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                }
                AppendUtf8(out, code);
                break;
            }
            default:
                out += c;
            }
        }
        Expect("\"");
        return out;
    }

    JsonValue ParseValue()
    {
        JsonValue value;
        const char c = Next();
        if (c == '{')
        {
            value.m_type = JsonValue::Type::Object;
            ++m_at;
            if (Next() == '}')
            {
                ++m_at;
                return value;
            }
            for (;;)
            {
                // Blanks before the key are skipped here because ParseString expects the quote at
                // the current offset.
                Next();
                const std::string key = ParseString();
                if (Next() != ':')
                    throw std::runtime_error("expected : at " + std::to_string(m_at));
                ++m_at;
                // A repeated key keeps the value read last.
                value.m_object[key] = ParseValue();
                const char after = Next();
                // The separator or closing brace is consumed before it is checked, so an error
                // offset names the position after it.
                ++m_at;
                if (after == '}')
                    return value;
                if (after != ',')
                    throw std::runtime_error("expected , or } at " + std::to_string(m_at));
            }
        }
        if (c == '[')
        {
            value.m_type = JsonValue::Type::Array;
            ++m_at;
            if (Next() == ']')
            {
                ++m_at;
                return value;
            }
            for (;;)
            {
                value.m_array.push_back(ParseValue());
                const char after = Next();
                ++m_at;
                if (after == ']')
                    return value;
                if (after != ',')
                    throw std::runtime_error("expected , or ] at " + std::to_string(m_at));
            }
        }
        if (c == '"')
        {
            value.m_type = JsonValue::Type::String;
            value.m_string = ParseString();
            return value;
        }
        if (c == 't' || c == 'f')
        {
            value.m_type = JsonValue::Type::Bool;
            value.m_bool = c == 't';
            // The type is set from the first letter, and Expect then requires the whole word, so
            // "tru" throws.
            Expect(c == 't' ? "true" : "false");
            return value;
        }
        if (c == 'n')
        {
            Expect("null");
            // The default-constructed value is already Null.
            return value;
        }
        char* end = nullptr;
        // Anything else is read by strtod, and the offset moves to where strtod stopped; when no
        // characters were read there is no value.
        value.m_number = std::strtod(m_text.c_str() + m_at, &end);
        if (end == m_text.c_str() + m_at)
            throw std::runtime_error("no value at " + std::to_string(m_at));
        value.m_type = JsonValue::Type::Number;
        m_at = static_cast<std::size_t>(end - m_text.c_str());
        return value;
    }

    // Refers to the caller's text, which must outlive the parser.
    const std::string& m_text;
    std::size_t m_at = 0;
};

JsonValue JsonValue::Parse(const std::string& text, std::string* error)
{
    try
    {
        return JsonParser(text).ParseDocument();
    }
    catch (const std::exception& failure)
    {
        // Any error thrown during the parse, including one from the standard library, yields a
        // Null value, with the message stored in error when it is given.
        if (error != nullptr)
            *error = failure.what();
        return JsonValue();
    }
}

const JsonValue& JsonValue::operator[](const std::string& key) const
{
    // A shared static Null value lets lookups chain, as in value["a"]["b"][0], without checks in
    // between.
    static const JsonValue none;
    const auto found = m_object.find(key);
    return found == m_object.end() ? none : found->second;
}

const JsonValue& JsonValue::operator[](std::size_t index) const
{
    static const JsonValue none;
    return index < m_array.size() ? m_array[index] : none;
}

} // namespace quenlark::test
