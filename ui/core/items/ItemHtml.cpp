#include "ui/core/items/ItemHtml.h"

#include "feeds/CBaseHrefSink.h"
#include "foundation/markup/CMarkupParser.h"

#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace
{

// Elements dropped with everything inside them.
const char* const kDroppedWithContent[] = {"script", "style"};
// Elements whose tags are dropped (their contents stay, as text and inert markup). Forms and their
// controls go too: a feed could otherwise put a sign-in form into the reader's own pane, and
// sending it is an ordinary navigation.
const char* const kDroppedTags[] = {"iframe",   "frame",   "frameset", "object",   "embed",     "applet",
                                    "param",    "base",    "meta",     "link",     "title",     "html",
                                    "head",     "body",    "noscript", "xmp",      "plaintext", "portal",
                                    "form",     "input",   "button",   "select",   "option",    "optgroup",
                                    "textarea", "isindex", "keygen",   "datalist", "output"};
// Elements without an end tag.
const char* const kVoidElements[] = {"area", "br", "col", "hr", "img", "source", "track", "wbr"};
// Attributes whose URL the browser navigates to; an animation's values become the animated
// attribute's, which may be a link.
const char* const kNavigableAttributes[] = {"href",   "action", "formaction", "xlink:href",
                                            "values", "from",   "to",         "by"};
// Attributes that lead to another page: a relative address there would lead from the written
// page's own (local) address to a local file, so it is taken against the item's address instead.
const char* const kLinkAttributes[] = {"href", "action", "formaction", "xlink:href"};
// Animations, which may set a link's address to anything.
const char* const kAnimations[] = {"animate", "set", "animatemotion", "animatetransform"};
// Attributes dropped whatever they hold: a list of addresses to be told of every click has no use
// in an item page.
const char* const kDroppedAttributes[] = {"srcdoc", "ping"};
// Elements that start SVG or MathML content, where "/>" closes an element as in XML.
const char* const kForeignRoots[] = {"svg", "math"};
// Elements inside SVG or MathML whose content is HTML again.
const char* const kHtmlInsideForeign[] = {"foreignobject", "desc",          "mi", "mo", "mn", "ms",
                                          "mtext",         "annotation-xml"};
// More open elements than this and further tags are dropped: the page stays shallow.
constexpr std::size_t kMaxOpenElements = 512;
// More attributes on one tag than any page needs: the rest are read past, not kept, so a tag of a
// hundred thousand costs about what text of its size does.
constexpr std::size_t kMaxAttributes = 256;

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
    CHtmlRebuilder(const CUtf8String& html, const CUtf8String& baseUrl)
        : m_text(html.GetString(), html.GetLength()), m_position(0), m_hasBase(!SafeLink(baseUrl).IsEmpty())
    {
        if (m_hasBase)
            m_base.SetPageUrl(baseUrl);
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
    void WriteStartTag(const std::string& name, const std::vector<Attribute>& attributes, bool selfClosed);

    std::string_view m_text;
    std::size_t m_position;
    CUtf8String m_out;
    std::vector<std::string> m_open;
    // How many of each name are open: an end tag of a name not open is passed without a search
    // through all of them.
    std::unordered_map<std::string, unsigned> m_openCount;
    // For each open element: whether its content is SVG or MathML.
    std::vector<bool> m_foreignContent;
    CMarkupParser m_references; // decodes character references
    CBaseHrefSink m_base;       // resolves relative links against the item's address
    bool m_hasBase;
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
        if (attributes.size() >= kMaxAttributes)
            continue;
        bool wellNamed = !name.empty();
        for (char c : name)
            wellNamed = wellNamed && IsNameChar(c);
        if (wellNamed)
            attributes.push_back(Attribute{LowerName(name), DecodeValue(raw)});
    }
}

// Whether a link is relative (has no scheme and leads further than a place in the page itself),
// read as the browser reads it: white space and control characters ignored.
bool IsRelativeUrl(const CUtf8String& url)
{
    bool first = true;
    for (unsigned i = 0; i < url.GetLength(); ++i)
    {
        const char c = url.GetAt(i);
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F)
            continue;
        if (first && c == '#')
            return false;
        if (c == ':')
            return first;
        if (!(IsLetter(c) || (!first && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))))
            return true;
        first = false;
    }
    return !first;
}

// Whether any entry of an animation's list of values, separated by ";", is a dangerous URL.
bool HasDangerousEntry(const CUtf8String& list)
{
    const char* text = list.GetString();
    const unsigned length = list.GetLength();
    unsigned start = 0;
    for (unsigned i = 0; i <= length; ++i)
    {
        if (i < length && text[i] != ';')
            continue;
        if (IsDangerousUrl(CUtf8String(text, start, i - start), /*navigable=*/true))
            return true;
        start = i + 1;
    }
    return false;
}

void CHtmlRebuilder::WriteStartTag(const std::string& name, const std::vector<Attribute>& attributes,
                                   bool selfClosed)
{
    m_out << "<" << name.c_str();
    // A set, not a list: a tag may carry any number of attributes, and each is looked up once.
    std::unordered_set<std::string> written;
    for (const Attribute& attribute : attributes)
    {
        // The first of a name counts, as in the browser.
        if (!written.insert(attribute.name).second)
            continue;
        if (attribute.name.rfind("on", 0) == 0 || IsOneOf(attribute.name, kDroppedAttributes))
            continue;
        if (IsDangerousUrl(attribute.value, IsOneOf(attribute.name, kNavigableAttributes)))
            continue;
        const CUtf8String* value = &attribute.value;
        CUtf8String resolved;
        if (IsOneOf(attribute.name, kLinkAttributes) && IsRelativeUrl(attribute.value))
        {
            if (!m_hasBase || !m_base.ResolveLink(attribute.value, resolved))
                continue;
            value = &resolved;
        }
        if (attribute.name == "values" && HasDangerousEntry(attribute.value))
            continue;
        if (attribute.name == "srcset" || attribute.name == "style")
        {
            // Lists of URLs: any dangerous one anywhere drops the whole list.
            CUtf8String folded(attribute.value);
            folded.MakeLower();
            if (folded.Contains("app:") || folded.Contains("script:"))
                continue;
        }
        m_out << " " << attribute.name.c_str() << "=\"" << EscapeHtml(*value) << "\"";
    }
    m_out << (selfClosed ? "/>" : ">");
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
    if (IsOneOf(name, kAnimations))
    {
        for (const Attribute& attribute : attributes)
        {
            CUtf8String target(attribute.value);
            target.MakeLower();
            if (attribute.name == "attributename" && target.Contains("href"))
                return;
        }
    }
    const bool insideForeign = !m_foreignContent.empty() && m_foreignContent.back();
    const bool foreign = insideForeign || IsOneOf(name, kForeignRoots);
    // In SVG and MathML "/>" ends the element, and the browser must see it to keep the siblings
    // after it out; in HTML the browser ignores it.
    const bool closedHere = foreign && selfClosed;
    WriteStartTag(name, attributes, closedHere);
    if (selfClosed || IsOneOf(name, kVoidElements))
        return;
    m_open.push_back(name);
    ++m_openCount[name];
    m_foreignContent.push_back(foreign && !IsOneOf(name, kHtmlInsideForeign));
}

void CHtmlRebuilder::EndTag()
{
    m_position += 2; // "</"
    const std::string name = ReadName();
    SkipPast(">");
    // Only what the feed's text opened is closed: an end tag of its own never reaches into the page
    // around it.
    const auto open = m_openCount.find(name);
    if (open == m_openCount.end() || open->second == 0)
        return;
    for (std::size_t i = m_open.size(); i > 0; --i)
    {
        if (m_open[i - 1] != name)
            continue;
        while (m_open.size() >= i)
        {
            m_out << "</" << m_open.back().c_str() << ">";
            --m_openCount[m_open.back()];
            m_open.pop_back();
            m_foreignContent.pop_back();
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
    m_openCount.clear();
    m_foreignContent.clear();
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

namespace
{

// The scheme as the browser reads it (white space and control characters ignored, lower case),
// with its ":"; at most 16 bytes.
std::string UrlScheme(const CUtf8String& decodedUrl)
{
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
    return scheme;
}

bool RunsScript(const std::string& scheme)
{
    return scheme == "app:" || scheme == "javascript:" || scheme == "vbscript:";
}

} // namespace

bool IsDangerousUrl(const CUtf8String& decodedUrl, bool navigable)
{
    const std::string scheme = UrlScheme(decodedUrl);
    return RunsScript(scheme) || (navigable && (scheme == "data:" || scheme == "file:"));
}

CUtf8String SafeLink(const CUtf8String& url)
{
    return IsDangerousUrl(url, /*navigable=*/true) ? CUtf8String() : url;
}

CUtf8String SafeProgramLink(const CUtf8String& url)
{
    const std::string scheme = UrlScheme(url);
    return RunsScript(scheme) || scheme == "data:" ? CUtf8String() : url;
}

CUtf8String SanitizeFeedHtml(const CUtf8String& html, const CUtf8String& baseUrl)
{
    CHtmlRebuilder rebuilder(html, baseUrl);
    return rebuilder.Run();
}
