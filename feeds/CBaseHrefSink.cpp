#include "feeds/CBaseHrefSink.h"

#include "foundation/markup/CMarkupParser.h"

namespace
{

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsSchemeChar(char c)
{
    return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// The scheme an address starts with ("name:" with the characters a scheme may hold), lower-cased;
// false for a relative address.
bool ExtractScheme(const CUtf8String& address, CUtf8String& scheme)
{
    const char* text = address.GetString();
    if (!IsAsciiLetter(text[0]))
    {
        return false;
    }
    unsigned i = 1;
    while (IsSchemeChar(text[i]))
    {
        ++i;
    }
    if (text[i] != ':')
    {
        return false;
    }
    scheme.Assign(text, 0, i);
    scheme.MakeLower();
    return true;
}

// Browsers drop tabs and line breaks anywhere in an address and blanks around it; any other control
// byte makes it no address at all.
bool CleanAddress(const CUtf8String& raw, CUtf8String& out)
{
    out.Empty();
    for (unsigned i = 0; i < raw.GetLength(); ++i)
    {
        const char c = raw.GetAt(i);
        if (c == '\t' || c == '\r' || c == '\n')
        {
            continue;
        }
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
        {
            return false;
        }
        out += c;
    }
    out.Trim();
    return true;
}

} // namespace

void CBaseHrefSink::OnBeginDocument(CMarkupParser* /*parser*/, bool* /*cancel*/)
{
    m_collecting = true;
}

void CBaseHrefSink::OnStartTag(const CUtf8String& tagName, CMarkupParser* parser, bool* /*cancel*/)
{
    const CUtf8String* href = parser->GetAttributes().Find("href");
    if (href == nullptr)
    {
        return;
    }
    CUtf8String resolved;
    if (tagName.EqualsNoCase("base"))
    {
        if (ResolveLink(*href, resolved))
        {
            if (!resolved.EndsWith("/"))
            {
                resolved += '/';
            }
            m_baseDirectory = resolved;
        }
    }
    else if (m_collecting && tagName.EqualsNoCase("a") && m_links.size() < kMaxLinks)
    {
        if (ResolveLink(*href, resolved))
        {
            m_links.insert(resolved);
        }
    }
}

void CBaseHrefSink::SetPageUrl(const CUtf8String& url)
{
    const int schemeEnd = url.Find("://");
    if (schemeEnd < 1)
    {
        m_baseDirectory.Empty();
        m_pageScheme.Empty();
        return;
    }
    CUtf8String scheme;
    if (ExtractScheme(url, scheme) && scheme.GetLength() == static_cast<unsigned>(schemeEnd))
    {
        m_pageScheme = scheme;
    }
    else
    {
        m_pageScheme.Empty();
    }

    // The authority ends at the first "/", "?" or "#" behind "://".
    const unsigned length = url.GetLength();
    const char* text = url.GetString();
    unsigned hostEnd = static_cast<unsigned>(schemeEnd) + 3;
    while (hostEnd < length && text[hostEnd] != '/' && text[hostEnd] != '?' && text[hostEnd] != '#')
    {
        ++hostEnd;
    }
    m_siteRoot.Assign(text, 0, hostEnd);
    if (m_siteRoot.EndsWith("/"))
    {
        m_siteRoot.Truncate(m_siteRoot.GetLength() - 1);
    }

    // The directory is cut after the last "/" of the path; a "/" in the query or fragment does not
    // count.
    unsigned pathEnd = hostEnd;
    while (pathEnd < length && text[pathEnd] != '?' && text[pathEnd] != '#')
    {
        ++pathEnd;
    }
    unsigned cut = hostEnd;
    for (unsigned i = pathEnd; i > hostEnd; --i)
    {
        if (text[i - 1] == '/')
        {
            cut = i;
            break;
        }
    }
    m_baseDirectory.Assign(text, 0, cut);
    if (!m_baseDirectory.EndsWith("/"))
    {
        m_baseDirectory += '/';
    }
}

bool CBaseHrefSink::ResolveLink(const CUtf8String& href, CUtf8String& out) const
{
    CUtf8String address;
    if (!CleanAddress(href, address))
    {
        return false;
    }
    CUtf8String scheme;
    if (ExtractScheme(address, scheme))
    {
        out = address;
    }
    else if (address.StartsWith("//"))
    {
        out = m_pageScheme + ":" + address;
    }
    else if (address.StartsWith("/"))
    {
        out = m_siteRoot + address;
    }
    else
    {
        out = m_baseDirectory + address;
    }

    // Whatever the prefix was, only an absolute address of an allowed scheme is kept: a relative
    // address with nothing to resolve it against would otherwise be fetched as a host name.
    if (out.GetLength() > kMaxLinkLength || !ExtractScheme(out, scheme) || !IsAllowedScheme(scheme) ||
        !out.StartsWith("//", scheme.GetLength() + 1))
    {
        out.Empty();
        return false;
    }
    return true;
}

bool CBaseHrefSink::IsAllowedScheme(const CUtf8String& scheme) const
{
    return scheme.Equals("http") || scheme.Equals("https") ||
           (!m_pageScheme.IsEmpty() && scheme.Equals(m_pageScheme));
}
