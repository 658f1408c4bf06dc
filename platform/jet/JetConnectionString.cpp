/*
 * Parses a connection string into its Data Source and password by walking the text once from left
 * to right, one "key=value" part per step, so that a quoted value may hold ';' or '=' without
 * ending its part. Every other key is read and dropped, and a later repeat of a key overwrites the
 * earlier one.
 */
#include "platform/jet/JetConnectionString.h"

#include "platform/jet/JetError.h"

#include <strings.h>

namespace
{

// Only space, tab, CR and LF count as blanks. They are used for trimming keys and unquoted values
// and for skipping blanks before a value.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string Trim(const std::string& text)
{
    std::size_t start = 0;
    std::size_t end = text.size();
    while (start < end && IsBlank(text[start]))
        ++start;
    while (end > start && IsBlank(text[end - 1]))
        --end;
    return text.substr(start, end - start);
}

} // namespace

JetConnectionString JetConnectionString::Parse(const std::string& text)
{
    JetConnectionString result;
    bool haveSource = false;
    std::size_t pos = 0;
    while (pos < text.size())
    {
        const std::size_t equals = text.find('=', pos);
        const std::size_t semicolon = text.find(';', pos);
        // This branch is also taken when the next ';' comes before the next '='. In "x;Data
        // Source=a" the word x is therefore skipped as a part of its own instead of becoming part
        // of a key.
        if (equals == std::string::npos || (semicolon != std::string::npos && semicolon < equals))
        {
            // A part without a value ("...;;" or a trailing word) says nothing.
            if (semicolon == std::string::npos)
                break;
            pos = semicolon + 1;
            continue;
        }
        const std::string key = Trim(text.substr(pos, equals - pos));
        std::size_t valueStart = equals + 1;
        // Blanks after '=' are skipped before the quote test, so 'Data Source = "a;b"' still reads
        // the quoted value a;b.
        while (valueStart < text.size() && IsBlank(text[valueStart]))
            ++valueStart;
        std::string value;
        if (valueStart < text.size() && (text[valueStart] == '"' || text[valueStart] == '\''))
        {
            const char quote = text[valueStart];
            std::size_t i = valueStart + 1;
            bool closed = false;
            for (; i < text.size(); ++i)
            {
                if (text[i] != quote)
                {
                    value += text[i];
                    continue;
                }
                // A doubled quote stands for one quote character: "a""b" gives a"b.
                if (i + 1 < text.size() && text[i + 1] == quote)
                {
                    value += quote;
                    ++i;
                    continue;
                }
                closed = true;
                ++i;
                break;
            }
            if (!closed)
                throw JetError(kJetErrArgument, "JetConnectionString",
                               "Unterminated quoted value in the connection string.");
            // Whatever follows the closing quote, up to the next ';', is dropped.
            const std::size_t next = text.find(';', i);
            pos = next == std::string::npos ? text.size() : next + 1;
        }
        else
        {
            const std::size_t end = text.find(';', valueStart);
            value =
                Trim(text.substr(valueStart, (end == std::string::npos ? text.size() : end) - valueStart));
            pos = end == std::string::npos ? text.size() : end + 1;
        }

        if (strcasecmp(key.c_str(), "Data Source") == 0)
        {
            // Taken as it stands: '\\' is an ordinary file-name byte on this system.
            result.m_dataSource = value;
            haveSource = true;
        }
        else if (strcasecmp(key.c_str(), "Jet OLEDB:Database Password") == 0 ||
                 strcasecmp(key.c_str(), "Password") == 0)
            result.m_password = value;
    }
    // "Data Source=;" sets haveSource but leaves the value empty, so it throws here just as a
    // string without the key does.
    if (!haveSource || result.m_dataSource.empty())
        throw JetError(kJetErrArgument, "JetConnectionString", "The connection string names no Data Source.");
    return result;
}
