/*
 * Walks a byte buffer once in Scan, alternating between gathering text and recognising markup.
 * ReadComment and ReadTag only inspect bytes and fill a Markup with views into the buffer; Deliver
 * turns that into handler calls, after setting the tag name, raw attribute text and attribute map
 * that handlers read back through the parser. Text is collected as runs of the buffer plus decoded
 * references, and FlushText trims and reports it just before each markup and once at the end.
 * Named references are looked up in a table built once from GetHtmlEntities and shared by every
 * parser, and m_buffer is set only while ParseBuffer runs.
 */
#include "foundation/markup/CMarkupParser.h"
#include "foundation/text/TextScrambler.h"

#include "foundation/files/CDiskFile.h"
#include "foundation/markup/CMarkupHandler.h"
#include "foundation/markup/HtmlEntities.h"

#include <climits>
#include <string_view>

namespace
{

// ASCII classes on purpose: markup syntax is ASCII, and a locale must not turn a UTF-8 byte into a
// letter.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Narrower than IsSpace (no form feed or vertical tab); these four are the token separators of
// NextMarkupToken.
bool IsBlank(char c)
{
    return c == ' ' || c == '\r' || c == '\t' || c == '\n';
}

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsNameChar(char c)
{
    return IsLetter(c) || IsDigit(c) || c == '-' || c == ':' || c == '_' || c == '.';
}

char ToLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Callers keep code at most 0x10FFFF. Example: 0xE9 takes the two-byte branch, 0xC0 | (0xE9 >> 6)
// = 0xC3 and 0x80 | (0xE9 & 0x3F) = 0xA9, giving C3 A9.
void AppendUtf8(CUtf8String& out, unsigned code)
{
    char bytes[4];
    unsigned count;
    if (code < 0x80)
    {
        bytes[0] = static_cast<char>(code);
        count = 1;
    }
    else if (code < 0x800)
    {
        bytes[0] = static_cast<char>(0xC0 | (code >> 6));
        bytes[1] = static_cast<char>(0x80 | (code & 0x3F));
        count = 2;
    }
    else if (code < 0x10000)
    {
        bytes[0] = static_cast<char>(0xE0 | (code >> 12));
        bytes[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        bytes[2] = static_cast<char>(0x80 | (code & 0x3F));
        count = 3;
    }
    else
    {
        bytes[0] = static_cast<char>(0xF0 | (code >> 18));
        bytes[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        bytes[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        bytes[3] = static_cast<char>(0x80 | (code & 0x3F));
        count = 4;
    }
    out.Append(bytes, 0, count);
}

// Assigning from a null pointer leaves a CUtf8String unchanged, and an empty view may carry one.
void AssignView(CUtf8String& target, std::string_view text)
{
    if (text.empty())
        target.Empty();
    else
        target.Assign(text.data(), 0, static_cast<unsigned>(text.size()));
}

// Built on first use; the static's initialisation is thread-safe in C++11. emplace keeps the first
// entry when a name appears twice.
const std::map<std::string, char16_t>& EntityTable()
{
    static const std::map<std::string, char16_t> table = [] {
        std::map<std::string, char16_t> built;
        for (const HtmlEntity& entity : GetHtmlEntities())
            built.emplace(entity.name, entity.code);
        return built;
    }();
    return table;
}

// Writers often get the case of a reference wrong ("&EACUTE;"); lower-case it, then give back the
// capital to the names where case tells two characters apart.
std::string RepairEntityCase(std::string_view name)
{
    std::string lower;
    for (char c : name)
        lower.push_back(ToLower(c));
    // Only a name written with a capital first letter can need one back; "eacute" or "eACUTE"
    // return all lower case.
    const bool capital = !name.empty() && name[0] >= 'A' && name[0] <= 'Z';
    if (!capital)
        return lower;
    if (lower == "eth" || lower == "thorn")
    {
        for (char& c : lower)
            c = static_cast<char>(c - 'a' + 'A');
        return lower;
    }
    if (lower == "aelig")
        return "AElig";
    if (lower == "oslash")
        return "Oslash";
    // Example: "EACUTE" lowers to "eacute", ends in "acute" with letters before it, and becomes
    // "Eacute". "ACUTE" alone is not longer than the suffix and stays "acute"; "AMP" matches
    // nothing and becomes "amp".
    static const char* const kCaseSuffixes[] = {"grave", "acute", "circ", "uml", "tilde", "cedil", "ring"};
    for (const char* suffix : kCaseSuffixes)
    {
        const std::string_view tail(suffix);
        if (lower.size() > tail.size() && std::string_view(lower).substr(lower.size() - tail.size()) == tail)
        {
            lower[0] = static_cast<char>(lower[0] - 'a' + 'A');
            break;
        }
    }
    return lower;
}

// A reference longer than this cannot name anything; bounding the search for ";" keeps text full of
// stray "&" linear.
constexpr std::ptrdiff_t kMaxEntityLength = 32;

} // namespace

// One recognised construct, filled by ReadComment or ReadTag and read by Deliver. Its views point
// into the scanned buffer, so it lives only within one pass of the scan loop. A self-closing tag
// has both isStart and isEnd set; "<>" has neither.
struct CMarkupParser::Markup
{
    enum Kind
    {
        Comment,
        Tag
    };
    Kind kind = Tag;
    const char* after = nullptr; // first byte behind the markup
    bool isStart = false;
    bool isEnd = false;
    std::string_view name;
    std::string_view raw;  // raw attribute text (tags)
    std::string_view text; // comment text
};

// The transparent comparator lets the bare text be compared without building a CUtf8String.
const CUtf8String* CMarkupAttributeMap::Find(const char* name) const
{
    if (!name)
        return nullptr;
    auto it = m_map.find(name);
    return it == m_map.end() ? nullptr : &it->second;
}

bool CMarkupAttributeMap::Lookup(const char* name, CUtf8String& value) const
{
    const CUtf8String* found = Find(name);
    if (!found)
        return false;
    value = *found;
    return true;
}

void CMarkupAttributeMap::Set(const CUtf8String& name, const CUtf8String& value)
{
    m_map.insert_or_assign(name, value);
}

// The default handler is a base CMarkupHandler whose callbacks do nothing, so every event is
// enabled from the start but has no effect until SetHandler installs a subclass.
CMarkupParser::CMarkupParser()
    : m_handler(std::make_unique<CMarkupHandler>()), m_eventMask(kAllEvents), m_decodeEntities(false),
      m_position(0), m_length(0), m_buffer(nullptr), m_entities(&EntityTable())
{
}

CMarkupParser::~CMarkupParser() = default;

void CMarkupParser::SetHandler(CMarkupHandler* handler)
{
    // reset deletes the previous handler.
    m_handler.reset(handler);
}

// Example: with mask 6, bit 2 gives true and bit 8 false; bit 3 is not a single event bit and
// falls to the default.
bool CMarkupParser::IsEventEnabled(int bit) const
{
    switch (bit)
    {
    case kEventDocument:
    case kEventStartTag:
    case kEventEndTag:
    case kEventText:
    case kEventComment:
    case kEventReserved:
        return m_handler && (m_eventMask & bit) == bit;
    default:
        return false;
    }
}

// ParseBuffer takes an int length, hence the INT_MAX bound. The file is closed whether or not
// anything was scanned.
bool CMarkupParser::ParseFile(CDiskFile& file)
{
    unsigned size = 0;
    const char* view = static_cast<const char*>(file.MapView(&size, CDiskFile::kModeRead));
    if (view && size > 0 && size <= static_cast<unsigned>(INT_MAX))
        ParseBuffer(view, static_cast<int>(size));
    return file.Close();
}

void CMarkupParser::ParseBuffer(const char* buffer, int length)
{
    if (!buffer || length <= 0)
        return;
    m_buffer = buffer;
    m_length = length;
    Scan();
    // The buffer is not ours (it may be a view that is about to be unmapped).
    m_buffer = nullptr;
}

// m_noTagEndBefore points into the previous buffer, so it is reset before any comparison against
// the new one.
void CMarkupParser::Scan()
{
    m_position = 0;
    m_noTagEndBefore = nullptr;
    bool cancel = false;
    if (IsEventEnabled(kEventDocument))
        m_handler->OnBeginDocument(this, &cancel);

    if (!cancel)
    {
        const char* const end = m_buffer + m_length;
        const char* p = m_buffer;
        while (p < end && IsSpace(*p))
            ++p;
        // Raw text is kept as a run into the buffer and copied only when it is needed.
        const char* run = p;
        CUtf8String text;
        // A NUL byte ends the scan even before `end`.
        while (p < end && *p != '\0' && !cancel)
        {
            m_position = static_cast<int>(p - m_buffer);
            // With decoding off, "&" is not special and falls through to ++p, staying in the
            // current run; a reference that fails to decode does the same.
            if (*p == '&' && m_decodeEntities)
            {
                CUtf8String decoded;
                const int used = DecodeEntity(p, end, decoded);
                if (used > 0)
                {
                    // The raw bytes before the reference go in first so the text keeps document
                    // order.
                    text.Append(run, 0, static_cast<unsigned>(p - run));
                    text.Append(decoded);
                    p += used;
                    run = p;
                    continue;
                }
            }
            else if (*p == '<')
            {
                Markup markup;
                if (ReadComment(p, end, markup) || ReadTag(p, end, markup))
                {
                    // Text before the markup is flushed before the markup is delivered, so
                    // handlers see events in document order; m_position already points behind the
                    // markup while they run.
                    text.Append(run, 0, static_cast<unsigned>(p - run));
                    p = markup.after;
                    run = p;
                    m_position = static_cast<int>(p - m_buffer);
                    cancel = FlushText(text);
                    if (!cancel)
                        cancel = Deliver(markup);
                    continue;
                }
            }
            ++p;
        }
        // Here p is at `end`, at a NUL, or just past the markup whose handler cancelled.
        m_position = static_cast<int>(p - m_buffer);
        if (!cancel)
        {
            text.Append(run, 0, static_cast<unsigned>(p - run));
            cancel = FlushText(text);
        }
    }

    // Sent after a cancel as well, with the flag telling the handler.
    if (IsEventEnabled(kEventDocument))
        m_handler->OnEndDocument(this, cancel);
}

// Trimming means white space between tags produces no event. The text is emptied even when the
// handler cancels.
bool CMarkupParser::FlushText(CUtf8String& text)
{
    bool cancel = false;
    text.Trim();
    if (!text.IsEmpty() && IsEventEnabled(kEventText))
        m_handler->OnText(text, this, &cancel);
    text.Empty();
    return cancel;
}

// A comment with an empty body ("<!---->") is not reported. A tag sets m_tagName, m_rawAttributes
// and the map even when no tag event is enabled, and "<>" empties them.
bool CMarkupParser::Deliver(const Markup& markup)
{
    bool cancel = false;
    if (markup.kind == Markup::Comment)
    {
        if (!markup.text.empty() && IsEventEnabled(kEventComment))
        {
            const CUtf8String comment(markup.text.data(), 0, static_cast<unsigned>(markup.text.size()));
            m_handler->OnComment(comment, this, &cancel);
        }
        return cancel;
    }

    AssignView(m_tagName, markup.name);
    AssignView(m_rawAttributes, markup.raw);
    // Every tag starts from an empty map, so a tag without attributes never shows the attributes of
    // the tag before it.
    m_attributes.Clear();
    if (markup.isStart && !m_rawAttributes.IsEmpty())
        ParseAttributes(m_rawAttributes);

    // A handler may replace the tag name while it runs; report the name as read.
    const CUtf8String name(m_tagName);
    if (markup.isStart && IsEventEnabled(kEventStartTag))
        m_handler->OnStartTag(name, this, &cancel);
    // A self-closing tag such as "<br/>" yields OnStartTag and then OnEndTag with the same name,
    // unless the start handler cancels.
    if (!cancel && markup.isEnd && IsEventEnabled(kEventEndTag))
        m_handler->OnEndTag(name, this, &cancel);
    return cancel;
}

// Requires at least one byte after "<!--". Example: "<!-- x -->" stops at the first "--", skips
// white space to ">", and reports " x --", since the text runs up to the ">".
bool CMarkupParser::ReadComment(const char* p, const char* end, Markup& markup) const
{
    if (end - p <= 4 || std::string_view(p, 4) != "<!--")
        return false;
    const char* body = p + 4;
    const char* q = body;
    while (q < end && *q != '\0')
    {
        if (*q == '-' && q + 1 < end && q[1] == '-')
            break;
        ++q;
    }
    if (q >= end || *q == '\0')
    {
        // Unterminated: the comment swallows the rest of the buffer.
        markup.kind = Markup::Comment;
        markup.text = std::string_view(body, static_cast<std::size_t>(q - body));
        markup.after = q;
        return true;
    }
    const char* r = q + 2;
    while (r < end && IsSpace(*r))
        ++r;
    // The comment is then rejected and ReadTag rejects "<!" too, so the "<" is scanned as text.
    if (r >= end || *r != '>')
        return false; // a "--" that does not close the comment makes the whole construct text
    markup.kind = Markup::Comment;
    markup.text = std::string_view(body, static_cast<std::size_t>(r - body));
    markup.after = r + 1;
    return true;
}

// Example: "<br/>" reads name "br", stops at "/", finds ">" with "/" before it, and sets isStart,
// isEnd and raw "/>".
bool CMarkupParser::ReadTag(const char* p, const char* end, Markup& markup) const
{
    // The shortest useful tags ("</p>", "<br>") are four bytes; anything shorter at the very end of
    // the buffer is text.
    if (end - p < 4)
        return false;
    const char* q = p + 1;
    markup.kind = Markup::Tag;
    if (*q == '>')
    {
        markup.after = q + 1; // "<>": a tag without name that reports nothing
        return true;
    }
    if (IsLetter(*q))
        markup.isStart = true;
    else if (*q == '/')
    {
        markup.isEnd = true;
        ++q;
    }
    else
        return false;

    const char* nameStart = q;
    while (q < end && IsNameChar(*q))
        ++q;
    if (q == nameStart)
        return false;
    // The name must end at white space, ">" or (start tags) "/"; "<a,b>" is text.
    if (q < end && !(IsSpace(*q) || *q == '>' || (markup.isStart && *q == '/')))
        return false;
    markup.name = std::string_view(nameStart, static_cast<std::size_t>(q - nameStart));

    if (q < end && *q == '>')
    {
        markup.after = q + 1;
        return true;
    }
    if (markup.isEnd)
        return false; // "</a >" is not a tag

    const char* raw = q;
    while (raw < end && IsSpace(*raw))
        ++raw;
    // Quotes are not honoured: the first ">" ends the tag.
    if (raw < m_noTagEndBefore)
        return false;
    const char* gt = raw;
    while (gt < end && *gt != '>' && *gt != '\0')
        ++gt;
    if (gt >= end || *gt != '>')
    {
        m_noTagEndBefore = gt;
        return false;
    }
    // gt never precedes raw, which lies past the name, so gt[-1] stays inside the buffer.
    if (gt[-1] == '/')
        markup.isEnd = true;
    markup.raw = std::string_view(raw, static_cast<std::size_t>(gt + 1 - raw));
    markup.after = gt + 1;
    return true;
}

// Example: raw `HREF="a b" checked>` is trimmed to `HREF="a b" checked`, cut into `HREF="a b"` and
// `checked`, and stored as href = "a b" and checked = "". A raw text of "/>" is emptied by the two
// pop_back steps and adds nothing.
void CMarkupParser::ParseAttributes(const CUtf8String& raw)
{
    m_attributes.Clear();
    std::string text(raw.GetString(), raw.GetLength());
    if (!text.empty() && text[0] == '<')
        text[0] = ' ';
    const auto isTrim = [](char c) { return c == '\r' || c == '\n' || c == ' ' || c == '\t'; };
    while (!text.empty() && isTrim(text.back()))
        text.pop_back();
    std::size_t first = 0;
    while (first < text.size() && isTrim(text[first]))
        ++first;
    text.erase(0, first);
    if (!text.empty() && text.back() == '>')
        text.pop_back();
    if (!text.empty() && text.back() == '/')
        text.pop_back();
    if (text.empty() || !IsLetter(text[0]))
        return;

    CUtf8String token;
    const char* p = text.c_str();
    while (*p)
    {
        p = NextMarkupToken(p, token);
        if (token.IsEmpty())
            break;
        const int eq = token.Find('=');
        // eq of 0 ("=x") is not a name with a value; the whole token is stored as a bare name.
        if (eq >= 1)
        {
            CUtf8String name(token.GetString(), 0, static_cast<unsigned>(eq));
            name.MakeLower();
            CUtf8String value(token.GetString() + eq + 1);
            const unsigned length = value.GetLength();
            const char* v = value.GetString();
            // Quotes are removed only when both ends carry the same kind; the inside is trimmed as
            // well.
            if (length >= 2 &&
                ((v[0] == '"' && v[length - 1] == '"') || (v[0] == '\'' && v[length - 1] == '\'')))
            {
                CUtf8String inner(v, 1, length - 2);
                inner.Trim();
                value = inner;
            }
            m_attributes.Set(name, value);
        }
        else
            m_attributes.Set(token, CUtf8String());
    }
}

// Example: "&#x41;" finds ";" five bytes on, reads hex digits "41" as 0x41, appends "A" and
// returns 6, including the ";".
int CMarkupParser::DecodeEntity(const char* p, const char* end, CUtf8String& out) const
{
    if (!p || p >= end || *p != '&')
        return 0;
    const char* limit = (end - p > kMaxEntityLength) ? p + kMaxEntityLength : end;
    const char* semi = p + 1;
    while (semi < limit && *semi != ';' && *semi != '\0')
        ++semi;
    // semi - p < 3 rejects references with fewer than two bytes between "&" and ";", such as
    // "&a;".
    if (semi >= limit || *semi != ';' || semi - p < 3)
        return 0;
    const int consumed = static_cast<int>(semi - p) + 1;

    if (p[1] == '#')
    {
        const bool hex = p[2] == 'x' || p[2] == 'X';
        const char* digits = p + (hex ? 3 : 2);
        if (digits >= semi)
            return 0;
        unsigned long code = 0;
        for (const char* d = digits; d < semi; ++d)
        {
            const int value = hex ? HexDigitValue(*d) : (IsDigit(*d) ? *d - '0' : -1);
            if (value < 0)
                return 0;
            code = code * (hex ? 16 : 10) + static_cast<unsigned>(value);
            // Checked on every digit, so a long digit run stops before code can overflow.
            if (code > 0x10FFFF)
                return 0;
        }
        // Zero and UTF-16 surrogate halves are left as text.
        if (code == 0 || (code >= 0xD800 && code <= 0xDFFF))
            return 0;
        AppendUtf8(out, static_cast<unsigned>(code));
        return consumed;
    }

    const std::string_view name(p + 1, static_cast<std::size_t>(semi - p - 1));
    for (char c : name)
    {
        // Only letters and digits form a name, so "&a b;" stays text.
        if (!IsLetter(c) && !IsDigit(c))
            return 0;
    }
    // The exact name is tried first; only when it is missing is the case repaired, so "&EACUTE;"
    // is looked up again as "Eacute".
    auto it = m_entities->find(std::string(name));
    if (it == m_entities->end())
        it = m_entities->find(RepairEntityCase(name));
    if (it == m_entities->end())
        return 0;
    AppendUtf8(out, it->second);
    return consumed;
}

// Example: `a="x y" b` gives token `a="x y"` and returns a pointer at "b". An unmatched quote
// makes the token run to the end of the text, and a null p yields an empty token.
const char* NextMarkupToken(const char* p, CUtf8String& token)
{
    token.Empty();
    if (!p)
        return p;
    while (*p && IsBlank(*p))
        ++p;
    const char* start = p;
    bool inDouble = false;
    bool inSingle = false;
    while (*p)
    {
        if (*p == '"')
            inDouble = !inDouble;
        else if (*p == '\'')
            inSingle = !inSingle;
        else if (IsBlank(*p) && !inDouble && !inSingle)
            break;
        ++p;
    }
    token.Assign(start, 0, static_cast<unsigned>(p - start));
    // Skipping the blanks behind the token lets the caller's loop end on the NUL instead of asking
    // for an empty token.
    while (*p && IsBlank(*p))
        ++p;
    return p;
}
