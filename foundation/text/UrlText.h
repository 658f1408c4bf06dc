#pragma once

// Text functions on URLs (scheme, authority, path, query, fragment, base) and percent-escaping.
// They only cut and join text; nothing is resolved or validated.

#include "foundation/text/CUtf8String.h"

#include <cstring>
#include <map>
#include <vector>

// Byte-wise order of texts, for maps keyed by CUtf8String.
struct CUtf8StringLess
{
    bool operator()(const CUtf8String& a, const CUtf8String& b) const
    {
        return std::strcmp(a.GetString(), b.GetString()) < 0;
    }
};

using CUrlFieldMap = std::map<CUtf8String, CUtf8String, CUtf8StringLess>;

// Text before the first ":"; "http" when there is none.
CUtf8String GetUrlScheme(const CUtf8String& url);
// The part of the authority before "@"; empty without one.
CUtf8String GetUrlUserInfo(const CUtf8String& url);
// The authority: the text between "://" and the next "/" (a "?" or "#" also ends it), user info and
// port included.
CUtf8String GetUrlHost(const CUtf8String& url);
// The path from the first "/" behind the authority through its last "/" (a "?" or "#" ends the
// search); empty when the URL has no path.
CUtf8String GetUrlDirectory(const CUtf8String& url);
// Text after "?" up to "#".
CUtf8String GetUrlQuery(const CUtf8String& url);
// Text after the last "#".
CUtf8String GetUrlFragment(const CUtf8String& url);
// Path and file name without query and fragment.
CUtf8String GetUrlPath(const CUtf8String& url);
// 80 http, 443 https, 21 ftp, 70 gopher, 25 mailto, 119 news, 23 telnet; else -1.
int GetDefaultPortForUrl(const CUtf8String& url);
// The port written in the authority, else the scheme's default.
int GetUrlPort(const CUtf8String& url);
// Scheme, "://", the authority unchanged and "/".
CUtf8String GetUrlBase(const CUtf8String& url);
// Joins parts into a URL: scheme "://", user info and "@" when present, host, ":" port when it
// differs from the scheme's default, path, "?" query and "#" fragment when present. `host` is the
// bare host name (no user info, no port).
CUtf8String BuildUrl(const CUtf8String& scheme, const CUtf8String& userInfo, const CUtf8String& host,
                     int port, const CUtf8String& path, const CUtf8String& query,
                     const CUtf8String& fragment);
// The host name alone: the authority without user info and port.
CUtf8String GetUrlHostName(const CUtf8String& url);
// The URL rebuilt from its parts (BuildUrl).
CUtf8String NormalizeUrl(const CUtf8String& url);

// Every byte other than a letter, a digit, "-", "_" or "." becomes "%" and two upper-case hex digits.
CUtf8String UrlEscape(const CUtf8String& text);
// "%" and two hex digits (either case) become that byte; any other "%" is kept.
CUtf8String UrlUnescape(const CUtf8String& text);
// "name=value" pairs in order, both escaped, joined by "&" (as many pairs as the shorter list holds).
CUtf8String BuildFormBody(const std::vector<CUtf8String>& names, const std::vector<CUtf8String>& values);
CUtf8String BuildFormBody(const CUrlFieldMap& fields);
