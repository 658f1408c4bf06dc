/*
 * Builds JSON text in one growing string through chained calls. Each value call first runs
 * BeforeValue. That step uses a stack holding one "written yet" flag per open container to decide
 * whether a comma goes first. It also uses m_afterKey so that the value following a Key takes
 * none. Begin and End calls must pair up, because End pops the entry its Begin pushed.
 */
#include "ui/core/testhook/CJsonWriter.h"

#include <cstdio>

void CJsonWriter::BeforeValue()
{
    // The key already placed any comma, followed by its colon, so the value goes straight after
    // it.
    if (m_afterKey)
    {
        m_afterKey = false;
        return;
    }
    // A value outside any container gets no comma. Inside one, BeginArray, Number(1), Number(2)
    // writes "[1,2".
    if (!m_hasValue.empty())
    {
        if (m_hasValue.back())
            m_text += ',';
        m_hasValue.back() = true;
    }
}

CJsonWriter& CJsonWriter::BeginObject()
{
    BeforeValue();
    m_text += '{';
    m_hasValue.push_back(false);
    return *this;
}

CJsonWriter& CJsonWriter::EndObject()
{
    // Closing writes no comma; the parent's flag was already set when this container began.
    m_text += '}';
    m_hasValue.pop_back();
    return *this;
}

CJsonWriter& CJsonWriter::BeginArray()
{
    BeforeValue();
    m_text += '[';
    m_hasValue.push_back(false);
    return *this;
}

CJsonWriter& CJsonWriter::EndArray()
{
    m_text += ']';
    m_hasValue.pop_back();
    return *this;
}

CJsonWriter& CJsonWriter::Key(std::string_view name)
{
    BeforeValue();
    m_text += Quote(name);
    m_text += ':';
    m_afterKey = true;
    return *this;
}

CJsonWriter& CJsonWriter::String(std::string_view text)
{
    BeforeValue();
    m_text += Quote(text);
    return *this;
}

CJsonWriter& CJsonWriter::Number(std::int64_t value)
{
    BeforeValue();
    m_text += std::to_string(value);
    return *this;
}

CJsonWriter& CJsonWriter::Number(double value)
{
    BeforeValue();
    char digits[32];
    // Six significant digits: 3.14159265 becomes "3.14159" and 1e20 becomes "1e+20".
    std::snprintf(digits, sizeof(digits), "%.6g", value);
    // The C library may use a decimal comma in other locales; JSON takes a point.
    for (char& c : digits)
        if (c == ',')
            c = '.';
    m_text += digits;
    return *this;
}

CJsonWriter& CJsonWriter::Bool(bool value)
{
    BeforeValue();
    m_text += value ? "true" : "false";
    return *this;
}

CJsonWriter& CJsonWriter::Null()
{
    BeforeValue();
    m_text += "null";
    return *this;
}

std::string CJsonWriter::Quote(std::string_view text)
{
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();)
    {
        const auto byte = static_cast<unsigned char>(text[i]);
        // ASCII is handled byte by byte: the named escapes first, then the other control
        // characters.
        if (byte < 0x80)
        {
            switch (byte)
            {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (byte < 0x20)
                {
                    char escaped[8];
                    std::snprintf(escaped, sizeof(escaped), "\\u%04x", byte);
                    out += escaped;
                }
                else
                {
                    out += static_cast<char>(byte);
                }
            }
            ++i;
            continue;
        }
        // A well-formed multi-byte sequence is copied; anything else is replaced.
        const std::size_t length = byte >= 0xF0 && byte < 0xF5   ? 4
                                   : byte >= 0xE0                ? 3
                                   : byte >= 0xC2 && byte < 0xE0 ? 2
                                                                 : 0;
        // A sequence cut off by the end of the text is not well formed.
        bool wellFormed = length != 0 && i + length <= text.size();
        // Every byte after the lead must have the form 10xxxxxx.
        for (std::size_t k = 1; wellFormed && k < length; ++k)
            wellFormed = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (wellFormed)
        {
            out.append(text.substr(i, length));
            i += length;
        }
        else
        {
            // Only one byte is used per replacement, so "\xC3A" becomes U+FFFD followed by "A".
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    out += '"';
    return out;
}
