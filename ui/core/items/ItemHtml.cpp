#include "ui/core/items/ItemHtml.h"

#include "foundation/markup/CMarkupParser.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace
{

// Elements dropped with everything inside them.
const char* const kDroppedWithContent[] = {"script", "style"};
// Elements whose tags are dropped (their contents stay, as text and inert markup).
const char* const kDroppedTags[] = {"iframe", "frame", "frameset", "object", "embed",     "applet",
                                    "param",  "base",  "meta",     "link",   "title",     "html",
                                    "head",   "body",  "noscript", "xmp",    "plaintext", "portal"};
// Elements without an end tag.
const char* const kVoidElements[] = {"area",  "br",     "col",   "hr",  "img",
                                     "input", "source", "track", "wbr", "keygen"};
// Attributes whose URL the browser navigates to.
const char* const kNavigableAttributes[] = {"href", "action", "formaction", "xlink:href"};
// More open elements than this and further tags are dropped: the page stays shallow.
constexpr std::size_t kMaxOpenElements = 512;

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsNameChar(char c)
{
    return IsLetter(c) || (c >= '0' && c <= '9') || c == ':' || c == '_' || c == '-' || c == '.';
}

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string LowerName(std::string_view name)
{
    std::string lower(name);
    for (char& c : lower)
        c = Lower(c);
    return lower;
}

template <std::size_t N> bool IsOneOf(const std::string& name, const char* const (&names)[N])
{
    for (const char* candidate : names)
    {
        if (name == candidate)
            return true;
    }
    return false;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
    {
        if (Lower(text[i]) != prefix[i])
            return false;
    }
    return true;
}

struct Attribute
{
    std::string name;  // lower case
    CUtf8String value; // character references decoded
};

// The scan of one feed text.
class CHtmlRebuilder
{
public:
    explicit CHtmlRebuilder(const CUtf8String& html)
        : m_text(html.GetString(), html.GetLength()), m_position(0)
    {
    }

    CUtf8String Run();

private:
    bool AtEnd() const { return m_position >= m_text.size(); }
    char At(std::size_t offset) const
    {
        return m_position + offset < m_text.size() ? m_text[m_position + offset] : '\0';
    }
    // Moves past the next occurrence of `end` (or to the end of the text).
    void SkipPast(std::string_view end);
    void SkipRawText(const std::string& element);
    std::string ReadName();
    // The attributes up to the tag's ">"; false when the text ends first (the tag is then dropped).
    bool ReadAttributes(std::vector<Attribute>& attributes, bool& selfClosed);
    CUtf8String DecodeValue(std::string_view raw) const;
    void StartTag();
    void EndTag();
    void WriteStartTag(const std::string& name, const std::vector<Attribute>& attributes);

    std::string_view m_text;
    std::size_t m_position;
    CUtf8String m_out;
    std::vector<std::string> m_open;
    CMarkupParser m_references; // decodes character references
};

void CHtmlRebuilder::SkipPast(std::string_view end)
{
    const std::size_t found = m_text.find(end, m_position);
    m_position = found == std::string_view::npos ? m_text.size() : found + end.size();
}

void CHtmlRebuilder::SkipRawText(const std::string& element)
{
    // A script or style element runs to its end tag, whatever it holds.
    const std::string end = "</" + element;
    for (std::size_t at = m_position; at < m_text.size(); ++at)
    {
        if (m_text[at] == '<' && StartsWithNoCase(m_text.substr(at), end))
        {
            const char after = at + end.size() < m_text.size() ? m_text[at + end.size()] : '\0';
            if (after == '\0' || IsSpace(after) || after == '/' || after == '>')
            {
                m_position = at + end.size();
                SkipPast(">");
                return;
            }
        }
    }
    m_position = m_text.size();
}

std::string CHtmlRebuilder::ReadName()
{
    const std::size_t start = m_position;
    while (!AtEnd() && IsNameChar(m_text[m_position]))
        ++m_position;
    return LowerName(m_text.substr(start, m_position - start));
}

CUtf8String CHtmlRebuilder::DecodeValue(std::string_view raw) const
{
    CUtf8String value;
    const char* p = raw.data();
    const char* end = raw.data() + raw.size();
    const char* run = p;
    while (p < end)
    {
        if (*p == '&')
        {
            CUtf8String decoded;
            const int used = m_references.DecodeEntity(p, end, decoded);
            if (used > 0)
            {
                value.Append(run, 0, static_cast<unsigned>(p - run));
                value.Append(decoded);
                p += used;
                run = p;
                continue;
            }
        }
        if (*p == '\0')
        {
            value.Append(run, 0, static_cast<unsigned>(p - run));
            run = ++p;
            continue;
        }
        ++p;
    }
    value.Append(run, 0, static_cast<unsigned>(p - run));
    return value;
}

bool CHtmlRebuilder::ReadAttributes(std::vector<Attribute>& attributes, bool& selfClosed)
{
    selfClosed = false;
    for (;;)
    {
        while (!AtEnd() && (IsSpace(m_text[m_position]) || m_text[m_position] == '/'))
        {
            selfClosed = m_text[m_position] == '/';
            ++m_position;
        }
        if (AtEnd())
            return false;
        if (m_text[m_position] == '>')
        {
            ++m_position;
            return true;
        }
        selfClosed = false;
        const std::size_t nameStart = m_position;
        while (!AtEnd() && !IsSpace(m_text[m_position]) && m_text[m_position] != '/' &&
               m_text[m_position] != '>' && (m_text[m_position] != '=' || m_position == nameStart))
            ++m_position;
        const std::string_view name = m_text.substr(nameStart, m_position - nameStart);
        while (!AtEnd() && IsSpace(m_text[m_position]))
            ++m_position;
        std::string_view raw;
        if (!AtEnd() && m_text[m_position] == '=')
        {
            ++m_position;
            while (!AtEnd() && IsSpace(m_text[m_position]))
                ++m_position;
            if (AtEnd())
                return false;
            const char quote = m_text[m_position];
            if (quote == '"' || quote == '\'')
            {
                const std::size_t close = m_text.find(quote, m_position + 1);
                if (close == std::string_view::npos)
                    return false;
                raw = m_text.substr(m_position + 1, close - m_position - 1);
                m_position = close + 1;
            }
            else
            {
                const std::size_t start = m_position;
                while (!AtEnd() && !IsSpace(m_text[m_position]) && m_text[m_position] != '>')
                    ++m_position;
                raw = m_text.substr(start, m_position - start);
            }
        }
        bool wellNamed = !name.empty();
        for (char c : name)
            wellNamed = wellNamed && IsNameChar(c);
        if (wellNamed)
            attributes.push_back(Attribute{LowerName(name), DecodeValue(raw)});
    }
}

void CHtmlRebuilder::WriteStartTag(const std::string& name, const std::vector<Attribute>& attributes)
{
    m_out << "<" << name.c_str();
    std::vector<std::string> written;
    for (const Attribute& attribute : attributes)
    {
        // The first of a name counts, as in the browser.
        bool seen = false;
        for (const std::string& done : written)
            seen = seen || done == attribute.name;
        if (seen)
            continue;
        written.push_back(attribute.name);
        if (attribute.name.rfind("on", 0) == 0 || attribute.name == "srcdoc")
            continue;
        if (IsDangerousUrl(attribute.value, IsOneOf(attribute.name, kNavigableAttributes)))
            continue;
        if (attribute.name == "srcset" || attribute.name == "style")
        {
            // Lists of URLs: any dangerous one anywhere drops the whole list.
            CUtf8String folded(attribute.value);
            folded.MakeLower();
            if (folded.Contains("app:") || folded.Contains("script:"))
                continue;
        }
        m_out << " " << attribute.name.c_str() << "=\"" << EscapeHtml(attribute.value) << "\"";
    }
    m_out << ">";
}

void CHtmlRebuilder::StartTag()
{
    ++m_position; // "<"
    const std::string name = ReadName();
    std::vector<Attribute> attributes;
    bool selfClosed = false;
    if (!ReadAttributes(attributes, selfClosed))
    {
        // A tag the text ends inside is no tag for the browser either: nothing of it is shown.
        m_position = m_text.size();
        return;
    }
    if (IsOneOf(name, kDroppedWithContent))
    {
        if (!selfClosed)
            SkipRawText(name);
        return;
    }
    if (IsOneOf(name, kDroppedTags) || m_open.size() >= kMaxOpenElements)
        return;
    WriteStartTag(name, attributes);
    if (!selfClosed && !IsOneOf(name, kVoidElements))
        m_open.push_back(name);
}

void CHtmlRebuilder::EndTag()
{
    m_position += 2; // "</"
    const std::string name = ReadName();
    SkipPast(">");
    // Only what the feed's text opened is closed: an end tag of its own never reaches into the page
    // around it.
    for (std::size_t i = m_open.size(); i > 0; --i)
    {
        if (m_open[i - 1] != name)
            continue;
        while (m_open.size() >= i)
        {
            m_out << "</" << m_open.back().c_str() << ">";
            m_open.pop_back();
        }
        return;
    }
}

CUtf8String CHtmlRebuilder::Run()
{
    std::size_t run = 0;
    auto flush = [this, &run]() {
        if (m_position > run)
            m_out.Append(m_text.data(), static_cast<unsigned>(run), static_cast<unsigned>(m_position - run));
    };
    while (!AtEnd())
    {
        const char c = m_text[m_position];
        if (c != '<' && c != '>' && c != '\0')
        {
            ++m_position;
            continue;
        }
        flush();
        if (c == '>')
        {
            m_out << "&gt;";
            ++m_position;
        }
        else if (c == '\0')
        {
            ++m_position;
        }
        else if (StartsWithNoCase(m_text.substr(m_position), "<!--"))
        {
            m_position += 4;
            SkipPast("-->");
        }
        else if (At(1) == '!' || At(1) == '?')
        {
            SkipPast(">");
        }
        else if (At(1) == '/' && IsLetter(At(2)))
        {
            EndTag();
        }
        else if (IsLetter(At(1)))
        {
            StartTag();
        }
        else
        {
            m_out << "&lt;";
            ++m_position;
        }
        run = m_position;
    }
    flush();
    while (!m_open.empty())
    {
        m_out << "</" << m_open.back().c_str() << ">";
        m_open.pop_back();
    }
    return m_out;
}

} // namespace

CUtf8String EscapeHtml(const CUtf8String& text)
{
    CUtf8String out;
    const char* p = text.GetString();
    const unsigned length = text.GetLength();
    unsigned run = 0;
    for (unsigned i = 0; i < length; ++i)
    {
        const char* entity = nullptr;
        switch (p[i])
        {
        case '&':
            entity = "&amp;";
            break;
        case '<':
            entity = "&lt;";
            break;
        case '>':
            entity = "&gt;";
            break;
        case '"':
            entity = "&quot;";
            break;
        case '\'':
            entity = "&#39;";
            break;
        default:
            continue;
        }
        out.Append(p, run, i - run);
        out << entity;
        run = i + 1;
    }
    out.Append(p, run, length - run);
    return out;
}

bool IsDangerousUrl(const CUtf8String& decodedUrl, bool navigable)
{
    // The browser ignores white space and control characters in a scheme and its case.
    std::string scheme;
    for (unsigned i = 0; i < decodedUrl.GetLength() && scheme.size() < 16; ++i)
    {
        const auto c = static_cast<unsigned char>(decodedUrl.GetAt(i));
        if (c <= 0x20 || c == 0x7F)
            continue;
        scheme.push_back(Lower(static_cast<char>(c)));
        if (c == ':')
            break;
    }
    return scheme == "app:" || scheme == "javascript:" || scheme == "vbscript:" ||
           (navigable && scheme == "data:");
}

CUtf8String SafeLink(const CUtf8String& url)
{
    return IsDangerousUrl(url, /*navigable=*/true) ? CUtf8String() : url;
}

CUtf8String SanitizeFeedHtml(const CUtf8String& html)
{
    CHtmlRebuilder rebuilder(html);
    return rebuilder.Run();
}
