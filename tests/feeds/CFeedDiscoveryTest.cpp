/*
 * Tests for finding feeds on a web page. CBaseHrefSink works out a page's base directory and site
 * root and resolves each href against them. CFeedDiscovery scans page text for anchors, gathering
 * the distinct, resolved ones as sorted candidates. FilterFeedLinks then asks a local server about
 * a bounded number of those candidates and keeps the ones that look like feeds as results, leaving
 * the candidates unchanged. The tests also check that hostile pages stay cheap to scan and that
 * the number of links is capped.
 */
#include "feeds/CFeedDiscovery.h"

#include "feeds/CBaseHrefSink.h"
#include "foundation/xml/CXercesPlatformGuard.h"
#include "settings/CConfig.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"
#include "web/WebLoginFetch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <list>
#include <string>
#include <vector>

namespace
{

using quenlark::test::HttpTestServer;
using quenlark::test::ScopedEnv;
using quenlark::test::TempDir;

// Builds the string from the explicit length, so embedded zero bytes still compare.
std::string S(const CUtf8String& text)
{
    return std::string(text.GetString(), text.GetLength());
}

// Copies the list into strings so that a whole candidate list can be compared in one expectation.
std::vector<std::string> Texts(const std::list<CUtf8String>& list)
{
    std::vector<std::string> out;
    for (const CUtf8String& text : list)
    {
        out.push_back(S(text));
    }
    return out;
}

// The base directory always ends in "/" and the site root never does. Without a scheme, as in
// "example.com/dir/page.html", both come out empty.
TEST(CBaseHrefSinkTest, PageUrlGivesBaseDirectoryAndSiteRoot)
{
    const struct
    {
        const char* url;
        const char* base;
        const char* root;
    } cases[] = {
        {"http://example.com", "http://example.com/", "http://example.com"},
        {"http://example.com/", "http://example.com/", "http://example.com"},
        {"http://example.com/dir/page.html", "http://example.com/dir/", "http://example.com"},
        {"https://example.com:8443/a/b/", "https://example.com:8443/a/b/", "https://example.com:8443"},
        // A "/" in the query is not part of the path.
        {"http://example.com/list.php?path=/a/b", "http://example.com/", "http://example.com"},
        {"http://example.com?x=/y", "http://example.com/", "http://example.com"},
        {"example.com/dir/page.html", "", ""},
    };
    for (const auto& c : cases)
    {
        CBaseHrefSink sink;
        sink.SetPageUrl(c.url);
        EXPECT_EQ(c.base, S(sink.GetBaseDirectory())) << c.url;
        EXPECT_EQ(c.root, S(sink.GetSiteRoot())) << c.url;
    }
}

// Relative links resolve against the base directory and "/" links against the site root. A "//"
// link takes the page's scheme. Whitespace is removed both around a link and inside it. A link is
// kept only if it uses http or https, or the page's own scheme; "ftp" works on an ftp page but not
// on an http one. "http:" without "//" and control characters are dropped.
TEST(CBaseHrefSinkTest, LinksResolveOnlyToWebAddressesOrThePagesOwnScheme)
{
    const struct
    {
        const char* page; // "" for a sink without a page URL
        const char* href;
        const char* expected; // "" when the link is dropped
    } cases[] = {
        {"http://example.com/dir/page.html", "feeds/news.xml", "http://example.com/dir/feeds/news.xml"},
        {"http://example.com/dir/page.html", "/rss.xml", "http://example.com/rss.xml"},
        {"http://example.com/dir/page.html", "HTTPS://other.org/a.rss", "HTTPS://other.org/a.rss"},
        {"https://example.com/dir/page.html", "//cdn.example.net/f.xml", "https://cdn.example.net/f.xml"},
        {"http://example.com/dir/page.html", " \n feeds/\tnews.xml ",
         "http://example.com/dir/feeds/news.xml"},
        {"http://example.com/dir/page.html", "?page=2", "http://example.com/dir/?page=2"},
        {"http://example.com/dir/page.html", "file:///etc/feeds.xml", ""},
        {"http://example.com/dir/page.html", "javascript:load('x.xml')", ""},
        {"http://example.com/dir/page.html", "ftp://files.example.com/x.xml", ""},
        {"http://example.com/dir/page.html", "mailto:me@example.com", ""},
        {"http://example.com/dir/page.html", "http:news.xml", ""},
        {"http://example.com/dir/page.html", "news\x01.xml", ""},
        {"ftp://files.example.com/pub/index.html", "ftp://files.example.com/x.xml",
         "ftp://files.example.com/x.xml"},
        {"ftp://files.example.com/pub/index.html", "x.xml", "ftp://files.example.com/pub/x.xml"},
        // Nothing to resolve against: only absolute web addresses survive.
        {"", "feeds/news.xml", ""},
        {"", "/rss.xml", ""},
        {"", "//cdn.example.net/f.xml", ""},
        {"", "http://example.com/a.xml", "http://example.com/a.xml"},
    };
    for (const auto& c : cases)
    {
        CBaseHrefSink sink;
        if (*c.page != '\0')
        {
            sink.SetPageUrl(c.page);
        }
        CUtf8String out;
        // ResolveLink returns true exactly when it produces a non-empty address.
        EXPECT_EQ(*c.expected != '\0', sink.ResolveLink(c.href, out)) << c.page << " + " << c.href;
        EXPECT_EQ(c.expected, S(out)) << c.page << " + " << c.href;
    }
}

// Only "a" tags count, not "link" tags. Duplicates collapse, and the list is sorted as text. A
// base with a disallowed scheme is ignored, while a later valid one changes where relative links
// resolve. A "/" link still resolves against the page's own site root, not the base.
TEST(CFeedDiscoveryTest, DiscoverCollectsDistinctAnchorsInSortedOrder)
{
    CFeedDiscovery discovery("http://example.com/dir/page.html");
    discovery.Discover("<HTML><head><title>t</title></head><body>\n"
                       "<a href=\"feeds/news.xml\">news</a>\n"
                       "<A HREF='/rss.xml'>site</A>\n"
                       "<a href=\"feeds/news.xml\">again</a>\n"
                       "<a name=\"top\">no address</a>\n"
                       "<link href=\"/not-an-anchor.xml\">\n"
                       "<BASE href=\"javascript:evil()\">\n"
                       "<base href=\"http://mirror.example.org/base\">\n"
                       "<a href=\"feeds/news.xml\">mirror</a>\n"
                       "<a href=\"/root.xml\">root stays the page's</a>\n"
                       "</body></HTML>");
    EXPECT_EQ((std::vector<std::string>{"http://example.com/dir/feeds/news.xml",
                                        "http://example.com/root.xml", "http://example.com/rss.xml",
                                        "http://mirror.example.org/base/feeds/news.xml"}),
              Texts(discovery.GetCandidates()));

    // A second page replaces the candidates.
    discovery.Discover("<p>no links</p>");
    EXPECT_TRUE(discovery.GetCandidates().empty());
}

TEST(CFeedDiscoveryTest, HostilePagesCostBoundedWork)
{
    // A tail of tags that never close would make the scanner look for ">" from every "<".
    std::string page = "<a href=\"/first.xml\">first</a>";
    for (int i = 0; i < 400000; ++i)
    {
        page += "<a x";
    }
    const auto start = std::chrono::steady_clock::now();
    // 400000 "<" with no ">" after them: scanning for ">" from every one would cost time that
    // grows with the square of the tail. The 5-second bound checks that the work stays close to
    // linear.
    CFeedDiscovery tail("http://example.com/");
    tail.Discover(page.c_str());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ((std::vector<std::string>{"http://example.com/first.xml"}), Texts(tail.GetCandidates()));

    // Candidates are capped, and an address too long to be one is dropped.
    page = "<a href=\"/" + std::string(CBaseHrefSink::kMaxLinkLength, 'x') + ".xml\">long</a>";
    for (std::size_t i = 0; i < CBaseHrefSink::kMaxLinks + 100; ++i)
    {
        page += "<a href=\"/" + std::to_string(i) + ".xml\">";
    }
    CFeedDiscovery many("http://example.com/");
    many.Discover(page.c_str());
    EXPECT_EQ(CBaseHrefSink::kMaxLinks, many.GetCandidates().size());
    for (const CUtf8String& link : many.GetCandidates())
    {
        ASSERT_LT(link.GetLength(), 40u);
    }
}

class FeedConfirmationTest : public ::testing::Test
{
protected:
    // Deletes the configuration that the network fetch may have created, so it does not carry over
    // into the next test.
    void TearDown() override { DeleteConfig(); }

    // Serves the same "<rss/>" body under the given content type, so only the type differs between
    // paths.
    void ServeType(const std::string& path, const std::string& type)
    {
        m_server.ServeText(path, "<rss/>", type);
    }

    CXercesPlatformGuard m_guard;
    TempDir m_dir;
    ScopedEnv m_documents{"QUENLARK_DOCUMENTS_DIR", m_dir.File("Documents")};
    HttpTestServer m_server;
};

TEST_F(FeedConfirmationTest, FindsTheFeedsOfAServedPage)
{
    // The base href points at "/blog", so "feeds/news.xml" resolves to "/blog/feeds/news.xml". The
    // javascript link is dropped, which leaves 7 distinct candidates.
    const std::string page = "<html><head><title>Blog</title><base href=\"" + m_server.Url("/blog") +
                             "\"></head><body>\n"
                             "<a href=\"feeds/news.xml\">news</a> <a href=\"feeds/news.xml\">news again</a>\n"
                             "<a href=\"/comments.RSS\">comments</a>\n"
                             "<a href=\"/site.rdf\">rdf</a> <a href=\"/feed\">bare path</a>\n"
                             "<a href=\"/page.xml\">html page</a> <a href=\"/gone.xml\">missing</a>\n"
                             "<a href=\"/moved.xml\">moved</a>\n"
                             "<a href=\"javascript:void('/x.xml')\">script</a>\n"
                             "</body></html>";
    m_server.ServeText("/index.html", page, "text/html");
    ServeType("/blog/feeds/news.xml", "application/rss+xml; charset=UTF-8");
    ServeType("/comments.RSS", "text/plain");
    ServeType("/site.rdf", "application/rdf+xml");
    ServeType("/feed", "application/atom+xml");
    ServeType("/page.xml", "text/html");
    m_server.Get("/moved.xml", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("<html>moved</html>", "text/html");
        response.set_redirect("/blog/feeds/news.xml");
    });

    // As the frame does it: fetch the page, scan it, confirm the candidates.
    const std::string pageUrl = m_server.Url("/index.html");
    CUtf8String text;
    ASSERT_TRUE(FetchPageWithLogin(pageUrl.c_str(), text, 10, nullptr, /*withLogin=*/false, kNeverPrompt));
    CFeedDiscovery discovery(pageUrl.c_str());
    discovery.Discover(text);
    discovery.FilterFeedLinks();

    // "/comments.RSS" is confirmed even though it is served as text/plain. "/moved.xml" is
    // confirmed through its redirect to a feed. "/page.xml" (text/html) and "/gone.xml" (no route)
    // are requested and rejected. "/site.rdf" and "/feed" are never requested, so they are not
    // results either.
    EXPECT_EQ((std::vector<std::string>{m_server.Url("/blog/feeds/news.xml"), m_server.Url("/comments.RSS"),
                                        m_server.Url("/moved.xml")}),
              Texts(discovery.GetResults()));
    EXPECT_EQ(7u, discovery.GetCandidates().size()) << "results leave the candidates as they were";
    // news.xml is requested twice: once on its own and once when the request for "/moved.xml"
    // follows the redirect to it.
    EXPECT_EQ(2u, m_server.HitCount("/blog/feeds/news.xml")) << "once itself, once behind the redirect";
    EXPECT_EQ(1u, m_server.HitCount("/page.xml"));
    EXPECT_EQ(1u, m_server.HitCount("/gone.xml"));
    EXPECT_EQ(0u, m_server.HitCount("/site.rdf"));
    EXPECT_EQ(0u, m_server.HitCount("/feed"));
    // Every request for "/comments.RSS" is a HEAD, so confirming a candidate does not download its
    // body.
    for (const auto& hit : m_server.HitsFor("/comments.RSS"))
    {
        EXPECT_EQ("HEAD", hit.method);
    }

    // A second pass starts from an empty result list.
    m_server.ServeText("/comments.RSS", "", "text/html");
    discovery.FilterFeedLinks();
    EXPECT_EQ(2u, discovery.GetResults().size());
}

TEST_F(FeedConfirmationTest, AsksAboutABoundedNumberOfCandidates)
{
    // Every path answers with an RSS body, so the only limit on how many results there are is the
    // confirmation cap.
    m_server.SetFallback([](const httplib::Request&, httplib::Response& response) {
        response.set_content("<rss/>", "text/xml");
    });
    std::string page;
    for (std::size_t i = 0; i < CFeedDiscovery::kMaxConfirmations + 10; ++i)
    {
        page += "<a href=\"/f" + std::to_string(1000 + i) + ".xml\">feed</a>";
    }
    CFeedDiscovery discovery(m_server.Url("/").c_str());
    discovery.Discover(page.c_str());
    ASSERT_EQ(CFeedDiscovery::kMaxConfirmations + 10, discovery.GetCandidates().size());
    discovery.FilterFeedLinks();
    EXPECT_EQ(CFeedDiscovery::kMaxConfirmations, discovery.GetResults().size());
    // The server sees exactly kMaxConfirmations requests, so the candidates past the cap are never
    // requested at all.
    EXPECT_EQ(CFeedDiscovery::kMaxConfirmations, m_server.Hits().size());
}

} // namespace
