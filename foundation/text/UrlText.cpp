/*
 * Cuts URLs into scheme, user info, host, port, path, query and fragment by searching string
 * views, and joins such parts back together. Authority finds the text between "://" and the next
 * '/', '?' or '#', and HostPort, PortColon and PathStart work from that span. The public getters
 * read through View and turn their results back into CUtf8String with Make. NormalizeUrl feeds
 * each getter's result into BuildUrl, while the escaping functions and form builders work byte by
 * byte.
 */
#include "foundation/text/UrlText.h"
#include "foundation/text/TextScrambler.h"

#include <string>
#include <string_view>

namespace
{

using std::string_view;
constexpr auto npos = string_view::npos;

string_view View(const CUtf8String& text)
{
    return string_view(text.GetString(), text.GetLength());
}

CUtf8String Make(string_view text)
{
    return CUtf8String(text.data(), 0, static_cast<unsigned>(text.size()));
}

bool StartsWithNoCase(string_view text, string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
    {
        char c = text[i];
        // Only the text is lowered, so the prefix must already be lower case, as every kPorts
        // entry is.
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

// Start and end of the authority; start is npos when the URL has no "://".
struct Span
{
    std::size_t start = npos;
    std::size_t end = npos;
};

Span Authority(string_view url)
{
    Span span;
    const std::size_t marker = url.find("://");
    if (marker == npos)
        return span;
    span.start = marker + 3;
    span.end = url.find_first_of("/?#", span.start);
    if (span.end == npos)
        span.end = url.size();
    return span;
}

string_view AuthorityText(string_view url)
{
    const Span span = Authority(url);
    return span.start == npos ? string_view() : url.substr(span.start, span.end - span.start);
}

// Path, query and fragment begin behind the authority (or at the start of a URL without one).
std::size_t PathStart(string_view url)
{
    const Span span = Authority(url);
    return span.start == npos ? 0 : span.end;
}

// The host and port part of an authority: what follows the last "@".
string_view HostPort(string_view authority)
{
    // The last '@' is taken, so user info that itself holds '@' stays out of the host.
    const std::size_t at = authority.rfind('@');
    return at == npos ? authority : authority.substr(at + 1);
}

// Position of the ":" that introduces the port, npos when there is none (IPv6 literals in "[...]").
std::size_t PortColon(string_view hostPort)
{
    // For "[::1]:8080" the ':' after ']' at index 5 is returned, and for "[::1]" alone npos, so
    // colons inside the brackets are never taken as the port.
    if (!hostPort.empty() && hostPort[0] == '[')
    {
        const std::size_t close = hostPort.find(']');
        if (close == npos || close + 1 >= hostPort.size() || hostPort[close + 1] != ':')
            return npos;
        return close + 1;
    }
    return hostPort.rfind(':');
}

bool IsUnreserved(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.';
}

} // namespace

CUtf8String GetUrlScheme(const CUtf8String& url)
{
    const string_view text = View(url);
    const std::size_t colon = text.find(':');
    if (colon == npos || colon == 0)
        return CUtf8String("http");
    return Make(text.substr(0, colon));
}

CUtf8String GetUrlUserInfo(const CUtf8String& url)
{
    const string_view authority = AuthorityText(View(url));
    const std::size_t at = authority.rfind('@');
    return at == npos ? CUtf8String() : Make(authority.substr(0, at));
}

CUtf8String GetUrlHost(const CUtf8String& url)
{
    return Make(AuthorityText(View(url)));
}

CUtf8String GetUrlHostName(const CUtf8String& url)
{
    const string_view hostPort = HostPort(AuthorityText(View(url)));
    const std::size_t colon = PortColon(hostPort);
    return Make(colon == npos ? hostPort : hostPort.substr(0, colon));
}

CUtf8String GetUrlDirectory(const CUtf8String& url)
{
    const string_view text = View(url);
    const std::size_t start = PathStart(text);
    std::size_t end = text.find_first_of("?#", start);
    if (end == npos)
        end = text.size();
    const std::size_t first = text.find('/', start);
    if (first == npos || first >= end)
        return CUtf8String();
    const std::size_t last = text.substr(0, end).rfind('/');
    return Make(text.substr(first, last + 1 - first));
}

CUtf8String GetUrlQuery(const CUtf8String& url)
{
    const string_view text = View(url);
    const std::size_t question = text.find('?');
    const std::size_t hash = text.find('#');
    // A '?' that appears only after the '#' belongs to the fragment, so the query is empty.
    if (question == npos || (hash != npos && hash < question))
        return CUtf8String();
    const std::size_t end = hash == npos ? text.size() : hash;
    return Make(text.substr(question + 1, end - question - 1));
}

CUtf8String GetUrlFragment(const CUtf8String& url)
{
    const string_view text = View(url);
    const std::size_t hash = text.rfind('#');
    return hash == npos ? CUtf8String() : Make(text.substr(hash + 1));
}

CUtf8String GetUrlPath(const CUtf8String& url)
{
    const string_view text = View(url);
    const std::size_t start = PathStart(text);
    std::size_t end = text.find_first_of("?#", start);
    if (end == npos)
        end = text.size();
    // Without "://" the path starts at index 0, so "a/b?x" yields "a/b".
    return Make(text.substr(start, end - start));
}

int GetDefaultPortForUrl(const CUtf8String& url)
{
    static const struct
    {
        const char* prefix;
        int port;
    } kPorts[] = {{"http://", 80}, {"https://", 443}, {"ftp://", 21},   {"gopher://", 70},
                  {"mailto:", 25}, {"news:", 119},    {"telnet://", 23}};
    const string_view text = View(url);
    for (const auto& entry : kPorts)
    {
        if (StartsWithNoCase(text, entry.prefix))
            return entry.port;
    }
    return -1;
}

int GetUrlPort(const CUtf8String& url)
{
    const string_view hostPort = HostPort(AuthorityText(View(url)));
    const std::size_t colon = PortColon(hostPort);
    if (colon != npos)
    {
        const string_view digits = hostPort.substr(colon + 1);
        // At most five digits keeps port * 10 within int. "h:8080" gives 8080, while "h:0", "h:"
        // and "h:80x" fall back to the scheme's default.
        bool valid = !digits.empty() && digits.size() <= 5;
        int port = 0;
        for (char c : digits)
        {
            if (c < '0' || c > '9')
            {
                valid = false;
                break;
            }
            port = port * 10 + (c - '0');
        }
        if (valid && port > 0 && port <= 65535)
            return port;
    }
    return GetDefaultPortForUrl(url);
}

CUtf8String GetUrlBase(const CUtf8String& url)
{
    CUtf8String base = GetUrlScheme(url);
    base.Append("://");
    base.Append(GetUrlHost(url));
    base.Append("/");
    return base;
}

CUtf8String BuildUrl(const CUtf8String& scheme, const CUtf8String& userInfo, const CUtf8String& host,
                     int port, const CUtf8String& path, const CUtf8String& query, const CUtf8String& fragment)
{
    CUtf8String url(scheme);
    url.Append("://");
    if (!userInfo.IsEmpty())
    {
        url.Append(userInfo);
        url.Append("@");
    }
    url.Append(host);
    // The scheme gets "://" added so that it matches the kPorts prefixes. Thus https with port 443
    // writes no port, 8443 writes ":8443", and 0 or a negative port writes none.
    const int defaultPort = GetDefaultPortForUrl(scheme + "://");
    if (port > 0 && port != defaultPort)
    {
        url.Append(":");
        url.Append(std::to_string(port).c_str());
    }
    url.Append(path);
    if (!query.IsEmpty())
    {
        url.Append("?");
        url.Append(query);
    }
    if (!fragment.IsEmpty())
    {
        url.Append("#");
        url.Append(fragment);
    }
    return url;
}

CUtf8String NormalizeUrl(const CUtf8String& url)
{
    return BuildUrl(GetUrlScheme(url), GetUrlUserInfo(url), GetUrlHostName(url), GetUrlPort(url),
                    GetUrlPath(url), GetUrlQuery(url), GetUrlFragment(url));
}

CUtf8String UrlEscape(const CUtf8String& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(text.GetLength());
    // Unlike UrlEncodeForm, a blank becomes "%20" and '/' is escaped too, so "a b/c" gives
    // "a%20b%2Fc".
    for (char c : View(text))
    {
        const auto byte = static_cast<unsigned char>(c);
        if (IsUnreserved(byte))
            escaped.push_back(c);
        else
        {
            escaped.push_back('%');
            escaped.push_back(kHex[byte >> 4]);
            escaped.push_back(kHex[byte & 0x0F]);
        }
    }
    return Make(escaped);
}

CUtf8String UrlUnescape(const CUtf8String& text)
{
    const string_view in = View(text);
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i)
    {
        // Both digits are checked before anything is consumed, so "%4" and "%zz" are copied as
        // they are, while "a%2fb" gives "a/b".
        if (in[i] == '%' && i + 2 < in.size() && HexDigitValue(in[i + 1]) >= 0 &&
            HexDigitValue(in[i + 2]) >= 0)
        {
            out.push_back(static_cast<char>(HexDigitValue(in[i + 1]) * 16 + HexDigitValue(in[i + 2])));
            i += 2;
        }
        else
            out.push_back(in[i]);
    }
    return Make(out);
}

CUtf8String BuildFormBody(const std::vector<CUtf8String>& names, const std::vector<CUtf8String>& values)
{
    CUtf8String body;
    const std::size_t count = names.size() < values.size() ? names.size() : values.size();
    for (std::size_t i = 0; i < count; ++i)
    {
        if (i > 0)
            body.Append("&");
        body.Append(UrlEscape(names[i]));
        body.Append("=");
        body.Append(UrlEscape(values[i]));
    }
    return body;
}

CUtf8String BuildFormBody(const CUrlFieldMap& fields)
{
    CUtf8String body;
    // The map yields pairs in byte-wise key order, one per distinct name. The first pair always
    // leaves body non-empty, because "=" is appended even for an empty name and value, so '&' goes
    // only between pairs.
    for (const auto& [name, value] : fields)
    {
        if (!body.IsEmpty())
            body.Append("&");
        body.Append(UrlEscape(name));
        body.Append("=");
        body.Append(UrlEscape(value));
    }
    return body;
}
