/*
 * Pins down the URL splitting, normalizing, escaping and form-body helpers through table-driven
 * cases. Each row of kUrls lists one URL with every part the Get functions must return, so adding
 * a URL means filling in all eleven expectations at once. UrlEscape and UrlUnescape are checked as
 * a pair, and a sweep over every non-zero byte makes sure they round-trip. BuildFormBody is
 * checked both with parallel name and value lists and with a CUrlFieldMap.
 */
#include "foundation/text/UrlText.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Copies by length rather than up to the first NUL, so an embedded zero byte would still show in
// the comparison.
std::string S(const CUtf8String& text)
{
    return std::string(text.GetString(), text.GetLength());
}

// Expected parts of one URL. host is the whole authority, including user info and port, while
// hostName is the bare name.
struct UrlParts
{
    const char* url;
    const char* scheme;
    const char* userInfo;
    const char* host;
    const char* hostName;
    const char* directory;
    const char* path;
    const char* query;
    const char* fragment;
    int defaultPort;
    // A URL without a port expects its scheme's default here; an unknown scheme has -1 as its
    // default.
    int port;
    // The base is the scheme and authority followed by a single slash, even when the URL had no
    // path.
    const char* base;
};

// The first row fills every part; the later rows each isolate one rule of the splitter.
const UrlParts kUrls[] = {
    {"http://user:pw@www.example.com:8080/dir/sub/file.html?a=1&b=2#frag", "http", "user:pw",
     "user:pw@www.example.com:8080", "www.example.com", "/dir/sub/", "/dir/sub/file.html", "a=1&b=2", "frag",
     80, 8080, "http://user:pw@www.example.com:8080/"},
    {"https://example.org", "https", "", "example.org", "example.org", "", "", "", "", 443, 443,
     "https://example.org/"},
    {"ftp://files.example.net/pub/", "ftp", "", "files.example.net", "files.example.net", "/pub/", "/pub/",
     "", "", 21, 21, "ftp://files.example.net/"},
    // The scheme's case does not matter for its port; a "/" inside the query is not part of the path.
    {"HTTP://Example.com/a?x=/y/z", "HTTP", "", "Example.com", "Example.com", "/", "/a", "x=/y/z", "", 80, 80,
     "HTTP://Example.com/"},
    // A query or fragment right behind the host ends the authority.
    {"http://example.com?q=1", "http", "", "example.com", "example.com", "", "", "q=1", "", 80, 80,
     "http://example.com/"},
    {"http://example.com#top", "http", "", "example.com", "example.com", "", "", "", "top", 80, 80,
     "http://example.com/"},
    // The ":" of a password is not a port; an IPv6 literal keeps its colons.
    {"http://u:p@h/", "http", "u:p", "u:p@h", "h", "/", "/", "", "", 80, 80, "http://u:p@h/"},
    {"http://[::1]:8081/x", "http", "", "[::1]:8081", "[::1]", "/", "/x", "", "", 80, 8081,
     "http://[::1]:8081/"},
    {"http://[::1]/x", "http", "", "[::1]", "[::1]", "/", "/x", "", "", 80, 80, "http://[::1]/"},
    // The fragment is what follows the last "#".
    {"http://example.com/a#x#y", "http", "", "example.com", "example.com", "/", "/a", "", "y", 80, 80,
     "http://example.com/"},
    {"unknown://x.example:99/", "unknown", "", "x.example:99", "x.example", "/", "/", "", "", -1, 99,
     "unknown://x.example:99/"},
};

TEST(UrlTextTest, SplitsUrlsIntoTheirParts)
{
    for (const UrlParts& c : kUrls)
    {
        // Adds the URL to every failure message so a failing row can be told apart.
        SCOPED_TRACE(c.url);
        EXPECT_EQ(S(GetUrlScheme(c.url)), c.scheme);
        EXPECT_EQ(S(GetUrlUserInfo(c.url)), c.userInfo);
        EXPECT_EQ(S(GetUrlHost(c.url)), c.host);
        EXPECT_EQ(S(GetUrlHostName(c.url)), c.hostName);
        EXPECT_EQ(S(GetUrlDirectory(c.url)), c.directory);
        EXPECT_EQ(S(GetUrlPath(c.url)), c.path);
        EXPECT_EQ(S(GetUrlQuery(c.url)), c.query);
        EXPECT_EQ(S(GetUrlFragment(c.url)), c.fragment);
        EXPECT_EQ(GetDefaultPortForUrl(c.url), c.defaultPort);
        EXPECT_EQ(GetUrlPort(c.url), c.port);
        EXPECT_EQ(S(GetUrlBase(c.url)), c.base);
    }
}

TEST(UrlTextTest, KnowsTheDefaultPortsOfItsSchemesAndAssumesHttpWithoutOne)
{
    // Default ports are matched case-insensitively by scheme; a scheme the helper does not know
    // gives -1.
    const struct
    {
        const char* url;
        int port;
    } cases[] = {
        {"HTTPS://x.example/", 443},  {"gopher://g.example/", 70}, {"mailto:someone@example.com", 25},
        {"news:comp.lang.misc", 119}, {"telnet://t.example", 23},  {"irc://chat.example/", -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(GetDefaultPortForUrl(c.url), c.port);
    }
    EXPECT_EQ(S(GetUrlScheme("mailto:someone@example.com")), "mailto");
    // Text with no scheme before its first ":", or with an empty one, is taken as http, while
    // "mailto:" above counts as a scheme even without "//".
    EXPECT_EQ(S(GetUrlScheme("example.com/feed")), "http");
    EXPECT_EQ(S(GetUrlScheme(":8080/feed")), "http");
}

TEST(UrlTextTest, NormalizingKeepsEveryPartAndDropsOnlyTheDefaultPort)
{
    // Normalizing drops the port only when it equals the scheme's default, and keeps user info,
    // host case, query and fragment.
    const struct
    {
        const char* url;
        const char* normalized;
    } cases[] = {
        {"http://u@Example.com:80/p/q.html?x=1#f", "http://u@Example.com/p/q.html?x=1#f"},
        {"http://h:8080/p", "http://h:8080/p"},
        {"https://h:443/", "https://h/"},
        {"ftp://user:pw@files.example:2121/pub/a.txt", "ftp://user:pw@files.example:2121/pub/a.txt"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(S(NormalizeUrl(c.url)), c.normalized);
    }
}

TEST(UrlTextTest, EscapesEveryByteButLettersDigitsHyphenUnderscoreAndDot)
{
    const struct
    {
        const char* text;
        const char* escaped;
    } cases[] = {
        {"a b", "a%20b"},
        {"line\n", "line%0A"},
        {"AZaz09-_.", "AZaz09-_."},
        {"a/b?c=d&e", "a%2Fb%3Fc%3Dd%26e"},
        {"~+%", "%7E%2B%25"},
        {"\xC3\xA9", "%C3%A9"},
        {"", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Each row is checked both ways, so escaping must be exactly reversible.
        EXPECT_EQ(S(UrlEscape(c.text)), c.escaped);
        EXPECT_EQ(S(UrlUnescape(c.escaped)), c.text);
    }
}

TEST(UrlTextTest, UnescapeKeepsAPercentThatIsNotFollowedByTwoHexDigits)
{
    // Malformed escapes are copied literally and "+" stays "+", unlike in form decoding;
    // lower-case hex digits are accepted.
    const struct
    {
        const char* text;
        const char* unescaped;
    } cases[] = {
        {"%c3%A9", "\xC3\xA9"}, {"100%", "100%"}, {"%zz", "%zz"},
        {"%4", "%4"},           {"%4g1", "%4g1"}, {"a+b", "a+b"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(S(UrlUnescape(c.text)), c.unescaped);
    }

    std::string every;
    // Starts at 1 because the text is passed on as a C string, where byte 0 would end it.
    for (int byte = 1; byte < 256; ++byte)
        every.push_back(static_cast<char>(byte));
    // Round-trips all 255 non-zero byte values through escape and unescape.
    EXPECT_EQ(S(UrlUnescape(UrlEscape(every.c_str()))), every);
}

TEST(UrlTextTest, FormBodiesJoinEscapedPairsInOrder)
{
    // Names and values are both escaped, with %20 for spaces, unlike the "+" of UrlEncodeForm.
    EXPECT_EQ(S(BuildFormBody({"user", "pass word", "z"}, {"a&b", "p=1 2", "\xC3\xA9"})),
              "user=a%26b&pass%20word=p%3D1%202&z=%C3%A9");
    // Unpaired names are left out rather than sent with a made-up value.
    EXPECT_EQ(S(BuildFormBody({"a", "b"}, {"1"})), "a=1");
    // No pairs give an empty body with no stray separator.
    EXPECT_EQ(S(BuildFormBody({}, {})), "");

    // The map's pairs come out sorted by name, not in insertion order.
    CUrlFieldMap fields;
    fields["zeta"] = "last";
    fields["alpha"] = "first one";
    EXPECT_EQ(S(BuildFormBody(fields)), "alpha=first%20one&zeta=last");
}

} // namespace
