/*
 * Tests the fetch functions that answer log-ins on their own: FetchPageWithLogin,
 * DownloadWithLogin and FetchUrlWithLogin. They run against local HTTP servers and a local proxy.
 * The fixture creates the configuration, registers a CRecordingPrompt as the credential prompt and
 * points the documents folder, which holds the cookie cache, at a temporary directory; TearDown
 * removes the prompt before deleting the configuration. Tests store site credentials, then check
 * which requests each server saw, whether Authorization reached only the site it was stored for,
 * what was written to disk and whether the prompt was called. The prompt is only ever called by
 * fetches passed kPromptForCredentials, never by those passed kNeverPrompt.
 */
#include "web/WebLoginFetch.h"

#include "foundation/transfer/CUrlTransfer.h"
#include "foundation/xml/CXercesPlatformGuard.h"
#include "settings/CConfig.h"
#include "tests/support/HttpTestProxy.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"
#include "web/ICredentialPromptPort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace
{

using quenlark::test::HttpHit;
using quenlark::test::HttpTestProxy;
using quenlark::test::HttpTestServer;
using quenlark::test::ReadFileText;
using quenlark::test::RequiringAuthorization;
using quenlark::test::ScopedEnv;
using quenlark::test::TempDir;
namespace fs = std::filesystem;

// Passed as the time-out to every fetch below.
constexpr int kTimeout = 10;

// The prompt as a test sees it: every call recorded, answered with OK and fixed texts or cancelled.
class CRecordingPrompt : public ICredentialPromptPort
{
public:
    // What the fetch code showed in one prompt: its title and the user name filled in beforehand.
    struct Call
    {
        std::string title;
        std::string shownUser;
    };

    // Records the call under the lock, then cancels unless AnswerWith was called first. On OK it
    // overwrites both the user and the password the caller passed in.
    bool PromptUserPass(const CUtf8String& title, CUtf8String& user, CUtf8String& password) override
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back({title.GetString(), user.GetString()});
        if (!m_answer)
            return false;
        user = m_user.c_str();
        password = m_password.c_str();
        return true;
    }

    void AnswerWith(const std::string& user, const std::string& password)
    {
        m_answer = true;
        m_user = user;
        m_password = password;
    }
    // Returns a copy taken under the lock, so the caller never reads the list while it is being
    // appended to.
    std::vector<Call> Calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Call> m_calls;
    bool m_answer = false;
    std::string m_user;
    std::string m_password;
};

// Builds a handler that answers any request with a redirect to the given location.
HttpTestServer::Handler RedirectTo(const std::string& location)
{
    return
        [location](const httplib::Request&, httplib::Response& response) { response.set_redirect(location); };
}

// These are the Authorization values the protected routes demand. Each matches a user and password
// that some test stores or answers at the prompt.
const char kAliceAuth[] = "Basic YWxpY2U6c2VjcmV0"; // alice:secret
const char kBobAuth[] = "Basic Ym9iOnB3Mg==";       // bob:pw2
const char kCarolAuth[] = "Basic Y2Fyb2w6cHcz";     // carol:pw3

class WebLoginFetchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The configuration must exist before credentials can be stored in it.
        ASSERT_NE(nullptr, GetConfig());
        SetCredentialPromptPort(&m_prompt);
    }
    void TearDown() override
    {
        // Unregistering first keeps later code from calling into m_prompt after the fixture is
        // gone.
        SetCredentialPromptPort(nullptr);
        DeleteConfig();
    }

    static CSiteCredentialList& Credentials() { return GetConfig()->GetCredentials(); }
    static void Store(const std::string& url, const char* user, const char* password)
    {
        Credentials().SetSiteCredential(url.c_str(), user, password);
    }
    // Site cookie files are kept in this folder under the temporary documents directory, as the
    // cookie-sharing test checks.
    std::string CacheFolder() const { return m_dir.File("Documents/Quenlark/cache"); }

    CXercesPlatformGuard m_guard;
    TempDir m_dir;
    // Declared after m_dir because its initializer reads m_dir.
    ScopedEnv m_documents{"QUENLARK_DOCUMENTS_DIR", m_dir.File("Documents")};
    CRecordingPrompt m_prompt;
    HttpTestServer m_server;
};

TEST_F(WebLoginFetchTest, AuthenticationIsAnsweredWithTheStoredCredentials)
{
    // The route accepts only alice's Authorization value. Credentials stored for the same URL let
    // both the page fetch and the file download succeed without a prompt.
    m_server.Get("/feed", RequiringAuthorization(kAliceAuth, "members feed"));
    Store(m_server.Url("/feed"), "alice", "secret");

    CUtf8String page;
    EXPECT_TRUE(
        FetchPageWithLogin(m_server.Url("/feed").c_str(), page, kTimeout, nullptr, true, kNeverPrompt));
    EXPECT_STREQ("members feed", page.GetString());

    const std::string path = m_dir.File("feed.xml");
    CUtf8String headers;
    EXPECT_TRUE(DownloadWithLogin(m_server.Url("/feed").c_str(), CDiskFile(path.c_str()), kTimeout, &headers,
                                  true, kNeverPrompt));
    EXPECT_EQ("members feed", ReadFileText(path));
    // The headers out-parameter receives the response headers of the download.
    EXPECT_TRUE(headers.Contains("Content-Type: text/plain")) << headers.GetString();
    EXPECT_TRUE(m_prompt.Calls().empty());
}

TEST_F(WebLoginFetchTest, RedirectTargetIsAnsweredWithItsOwnStoredCredentials)
{
    HttpTestServer loginHost;
    loginHost.Get("/members/feed", RequiringAuthorization(kBobAuth, "feed behind the log-in host"));
    m_server.Get("/feed", RedirectTo(loginHost.Url("/members/feed")));
    // Credentials are stored only for the log-in host's URL, so success proves they were looked up
    // for the redirect target and not for the starting URL.
    Store(loginHost.Url("/members/feed"), "bob", "pw2");

    CUtf8String page;
    EXPECT_TRUE(
        FetchPageWithLogin(m_server.Url("/feed").c_str(), page, kTimeout, nullptr, true, kNeverPrompt));
    EXPECT_STREQ("feed behind the log-in host", page.GetString());
    EXPECT_EQ(kBobAuth, loginHost.Hits().back().Header("Authorization"));
    // The roads of background work (a file, a page, the headers) answer it alike.
    const std::string path = m_dir.File("feed.xml");
    // withLogin is false here, yet the stored credentials still answer the challenge for the
    // download, the page and the headers.
    EXPECT_TRUE(DownloadWithLogin(m_server.Url("/feed").c_str(), CDiskFile(path.c_str()), kTimeout, nullptr,
                                  /*withLogin=*/false, kNeverPrompt));
    EXPECT_EQ("feed behind the log-in host", ReadFileText(path));
    EXPECT_TRUE(
        FetchPageWithLogin(m_server.Url("/feed").c_str(), page, kTimeout, nullptr, false, kNeverPrompt));
    CUtf8String headers;
    EXPECT_TRUE(FetchUrlWithLogin(m_server.Url("/feed").c_str(), headers, kTimeout, false, kNeverPrompt));
    // No request to the first host carried a password, across all four fetches.
    for (const HttpHit& hit : m_server.Hits())
        EXPECT_FALSE(hit.HasHeader("Authorization")) << "the log-in host's password went to the first host";
}

TEST_F(WebLoginFetchTest, EveryRoadAnswersAuthenticationWithTheSitesStoredLogIn)
{
    // The log-in was stored for the feed; its enclosure and pages sit elsewhere on the same site.
    m_server.Get("/show/ep1.mp3", RequiringAuthorization(kAliceAuth, "members audio"));
    // A log-in stored for feed.xml under /show also answers for ep1.mp3 on the same server. The
    // same route on otherSite, a different port, gets no credentials and fails on every road.
    Store(m_server.Url("/show/feed.xml"), "alice", "secret");
    HttpTestServer otherSite;
    otherSite.Get("/show/ep1.mp3", RequiringAuthorization(kAliceAuth, "members audio"));

    for (const HttpTestServer* server : {&m_server, &otherSite})
    {
        const std::string url = server->Url("/show/ep1.mp3");
        const bool sameSite = server == &m_server;
        SCOPED_TRACE(url);
        const std::string path = m_dir.File("ep1.mp3");
        EXPECT_EQ(sameSite, DownloadWithLogin(url.c_str(), CDiskFile(path.c_str()), kTimeout, nullptr,
                                              /*withLogin=*/false, kNeverPrompt));
        if (sameSite)
        {
            EXPECT_EQ("members audio", ReadFileText(path));
        }
        CUtf8String page;
        EXPECT_EQ(sameSite, FetchPageWithLogin(url.c_str(), page, kTimeout, nullptr, false, kNeverPrompt));
        CUtf8String headers;
        EXPECT_EQ(sameSite, FetchUrlWithLogin(url.c_str(), headers, kTimeout, false, kNeverPrompt));
        EXPECT_EQ(sameSite, FetchPageWithLogin(url.c_str(), page, kTimeout, nullptr, true, kNeverPrompt));
    }
    for (const HttpHit& hit : otherSite.Hits())
        EXPECT_FALSE(hit.HasHeader("Authorization")) << "a site's password went to another port";
    EXPECT_TRUE(m_prompt.Calls().empty());
}

TEST_F(WebLoginFetchTest, ErrorAnswersFailAndKeepNothing)
{
    m_server.Get("/locked", RequiringAuthorization(kAliceAuth, "never"));
    m_server.Get("/broken", [](const httplib::Request&, httplib::Response& response) {
        response.status = 500;
        response.set_content("500 error page", "text/html");
    });
    struct Case
    {
        const char* path;
        bool withLogin;
        const char* error;
    };
    // Missing is the test server's 404; the locked page has no stored credentials and no prompt.
    const Case cases[] = {
        {"/locked", true, "The server answered with status 401 Unauthorized"},
        {"/locked", false, "The server answered with status 401 Unauthorized"},
        {"/missing", true, "The server answered with status 404 Not Found"},
        {"/missing", false, "The server answered with status 404 Not Found"},
        {"/broken", true, "The server answered with status 500 Internal Server Error"},
        {"/broken", false, "The server answered with status 500 Internal Server Error"},
    };
    for (const Case& c : cases)
    {
        const std::string url = m_server.Url(c.path);
        const std::string label = std::string(c.path) + (c.withLogin ? " with log-in" : " without");
        // After each failure the page is cleared of its stale text, no file is created and the
        // headers come back empty. The error text names the status code and its reason phrase.
        CUtf8String page("stale");
        CUtf8String error;
        EXPECT_FALSE(
            FetchPageWithLogin(url.c_str(), page, kTimeout, nullptr, c.withLogin, kNeverPrompt, &error))
            << label;
        EXPECT_STREQ("", page.GetString()) << label;
        EXPECT_STREQ(c.error, error.GetString()) << label;

        const std::string path = m_dir.File("out.html");
        error.Empty();
        EXPECT_FALSE(DownloadWithLogin(url.c_str(), CDiskFile(path.c_str()), kTimeout, nullptr, c.withLogin,
                                       kNeverPrompt, &error))
            << label;
        EXPECT_FALSE(fs::exists(path)) << label;
        EXPECT_STREQ(c.error, error.GetString()) << label;

        CUtf8String headers;
        error.Empty();
        EXPECT_FALSE(FetchUrlWithLogin(url.c_str(), headers, kTimeout, c.withLogin, kNeverPrompt, &error))
            << label;
        EXPECT_STREQ("", headers.GetString()) << label;
        EXPECT_STREQ(c.error, error.GetString()) << label;
    }
    EXPECT_TRUE(m_prompt.Calls().empty()) << "a background fetch never prompts";
}

// Every feed fetch is bounded, also to a file, whether the answer states its length or not.
TEST_F(WebLoginFetchTest, AFeedPastTheSizeBoundIsRefusedAndNotKept)
{
    // There are two ways past the bound: an endless stream with no stated length, and a response
    // that declares 100 MB up front. Both must fail with the 64 MB message, with log-in and
    // without.
    constexpr std::size_t kHundredMegabytes = 100u * 1024u * 1024u;
    m_server.ServeEndless("/endless.xml", std::string(256 * 1024, '<'));
    m_server.Get("/declared.xml", [](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(kHundredMegabytes, "application/rss+xml",
                                      [](std::size_t, std::size_t length, httplib::DataSink& sink) {
                                          // The provider writes at most one 256 KB chunk per call.
                                          static const std::string chunk(256 * 1024, '<');
                                          return sink.write(chunk.data(), std::min(length, chunk.size()));
                                      });
    });
    for (const char* route : {"/endless.xml", "/declared.xml"})
    {
        for (const bool withLogin : {false, true})
        {
            SCOPED_TRACE(std::string(route) + (withLogin ? " with log-in" : " without"));
            const std::string path = m_dir.File("feed.tmp");
            CUtf8String error;
            EXPECT_FALSE(DownloadWithLogin(m_server.Url(route).c_str(), CDiskFile(path.c_str()), kTimeout,
                                           nullptr, withLogin, kNeverPrompt, &error));
            EXPECT_STREQ("The server's answer is larger than the limit of 64 MB", error.GetString());
            EXPECT_FALSE(fs::exists(path));
            // Neither the output nor the resume marker file next to it may remain after the
            // refusal.
            EXPECT_FALSE(fs::exists(path + CUrlTransfer::kResumeMarkerSuffix));
        }
    }
}

TEST_F(WebLoginFetchTest, AFetchOntoAFullDiskGivesTheSystemsText)
{
    m_server.ServeText("/feed.xml", "<rss/>", "application/rss+xml");
    // Every write to this device fails as on a full disk.
    const std::string path = m_dir.File("full.xml");
    // The expected text quotes the link's own path and not /dev/full, followed by the system's
    // message.
    fs::create_symlink("/dev/full", path);
    for (const bool withLogin : {false, true})
    {
        SCOPED_TRACE(withLogin ? "with log-in" : "without");
        CUtf8String error;
        EXPECT_FALSE(DownloadWithLogin(m_server.Url("/feed.xml").c_str(), CDiskFile(path.c_str()), kTimeout,
                                       nullptr, withLogin, kNeverPrompt, &error));
        EXPECT_EQ("Could not write '" + path + "': No space left on device", error.GetString());
    }
}

TEST_F(WebLoginFetchTest, UserStartedFetchPromptsOnceAndStoresTheAnswer)
{
    m_server.Get("/feed", RequiringAuthorization(kCarolAuth, "carol's feed"));
    const std::string url = m_server.Url("/feed");
    m_prompt.AnswerWith("carol", "pw3");

    CUtf8String page;
    // A background fetch fails on the challenge and never calls the prompt, even though an answer
    // is ready.
    EXPECT_FALSE(FetchPageWithLogin(url.c_str(), page, kTimeout, nullptr, true, kNeverPrompt));
    EXPECT_TRUE(m_prompt.Calls().empty());

    EXPECT_TRUE(FetchPageWithLogin(url.c_str(), page, kTimeout, nullptr, true, kPromptForCredentials));
    EXPECT_STREQ("carol's feed", page.GetString());
    ASSERT_EQ(1u, m_prompt.Calls().size());
    // The prompt's title is the URL that asked for the log-in.
    EXPECT_EQ(url, m_prompt.Calls()[0].title);
    CUtf8String user;
    CUtf8String password;
    // The answer given at the prompt is stored for that URL, which is what lets the next
    // background fetch through.
    ASSERT_TRUE(Credentials().FindSiteCredential(url.c_str(), user, password));
    EXPECT_STREQ("carol", user.GetString());
    EXPECT_STREQ("pw3", password.GetString());

    // Stored now: the next background fetch needs no prompt.
    EXPECT_TRUE(FetchPageWithLogin(url.c_str(), page, kTimeout, nullptr, true, kNeverPrompt));
    EXPECT_EQ(1u, m_prompt.Calls().size());
}

TEST_F(WebLoginFetchTest, CancelledPromptFailsWithoutAnotherRequest)
{
    m_server.Get("/feed", RequiringAuthorization(kCarolAuth, "carol's feed"));
    // Stored credentials that the server rejects lead to a prompt prefilled with the stored user
    // name. Cancelling it ends the fetch with an empty page.
    Store(m_server.Url("/feed"), "carol", "wrong");
    CUtf8String page;
    EXPECT_FALSE(FetchPageWithLogin(m_server.Url("/feed").c_str(), page, kTimeout, nullptr, true,
                                    kPromptForCredentials));
    EXPECT_STREQ("", page.GetString());
    ASSERT_EQ(1u, m_prompt.Calls().size());
    EXPECT_EQ("carol", m_prompt.Calls()[0].shownUser) << "the user name known so far is offered";
    const std::size_t hits = m_server.HitCount("/feed");
    EXPECT_GE(hits, 1u);
    EXPECT_LE(hits, 2u) << "one transfer (a challenge round at most), no retry after the cancel";
}

// Answers every request no route matches (the form submissions) with `page`.
void AnswerSubmissions(HttpTestServer& server, const std::string& page)
{
    // The lambda holds its own copy of page, so the handler stays valid after the caller's string
    // is gone.
    server.SetFallback([page](const httplib::Request&, httplib::Response& response) {
        response.set_content(page, "text/html");
    });
}

TEST_F(WebLoginFetchTest, LogInFormIsFilledInAndSubmitted)
{
    struct Case
    {
        const char* name;
        const char* form;
        const char* method;
        const char* path;
        const char* fields; // body of a post, query of a get
    };
    // Field values are percent-encoded, so the space and ampersand of s cr&t become %20 and %26.
    // Fields keep their page order, hidden inputs keep their value, and relative actions resolve
    // against the page's folder /a/b/. A form without a password field is skipped for the one that
    // has it.
    const Case cases[] = {
        {"text, password and hidden input in order",
         "<form method=\"post\" action=\"login.cgi\"><input type=\"text\" name=\"user\">"
         "<input type=\"password\" name=\"pass\"><input type=\"hidden\" name=\"token\" value=\"x y\"></form>",
         "POST", "/a/b/login.cgi", "user=alice&pass=s%20cr%26t&token=x%20y"},
        {"only the second form holds a password",
         "<form method=get action=\"/search\"><input name=q value=news></form>"
         "<form method=POST action=\"/session\"><input name=login><input type=password name=pw></form>",
         "POST", "/session", "login=alice&pw=s%20cr%26t"},
        {"a get form sends the fields as its query",
         "<form method=get action=\"enter\"><input name=u><input type=password name=p></form>", "GET",
         "/a/b/enter", "u=alice&p=s%20cr%26t"},
    };
    for (const Case& c : cases)
    {
        HttpTestServer server;
        server.ServeText("/a/b/index.html", std::string("<html><body>") + c.form + "</body></html>",
                         "text/html");
        AnswerSubmissions(server, "Welcome back");
        const std::string url = server.Url("/a/b/index.html");
        // The credentials are stored for the page URL, which is where the form's fields are filled
        // from.
        Store(url, "alice", "s cr&t");

        CUtf8String page;
        EXPECT_TRUE(FetchPageWithLogin(url.c_str(), page, kTimeout, nullptr, true, kNeverPrompt)) << c.name;
        EXPECT_STREQ("Welcome back", page.GetString()) << c.name;
        // The submission is the last request the server saw. For a GET its fields are read from
        // the query after the '?'.
        const HttpHit submission = server.Hits().back();
        EXPECT_EQ(c.method, submission.method) << c.name;
        EXPECT_EQ(c.path, submission.path) << c.name;
        const std::string sent = submission.method == "POST"
                                     ? submission.body
                                     : submission.target.substr(submission.target.find('?') + 1);
        EXPECT_EQ(c.fields, sent) << c.name;
    }
    EXPECT_TRUE(m_prompt.Calls().empty());
}

TEST_F(WebLoginFetchTest, FormOfAnotherSiteNeverReceivesThePassword)
{
    HttpTestServer foreign;
    AnswerSubmissions(foreign, "thanks");
    const std::string foreignUrl = foreign.Url("/collect");
    // The same host on another port is another site as well.
    const std::string forms[] = {
        "<form method=post action=\"" + foreignUrl + "\"><input name=u><input type=password name=p></form>",
        "<base href=\"" + foreign.Url("/") +
            "\"><form method=post action=\"collect\"><input name=u>"
            "<input type=password name=p></form>",
        "<form method=post action=\"https://127.0.0.1:" + std::to_string(m_server.Port()) +
            "/collect\"><input name=u><input type=password name=p></form>",
    };
    // The three forms send the password off the page's site in different ways: an absolute action
    // on the foreign server, a relative action made foreign by a base element, and an https action
    // on the page's own host and port, which differs only in scheme.
    for (const std::string& form : forms)
    {
        const std::string html = "<html><body>" + form + "</body></html>";
        // Each iteration replaces the page and stores the credentials again, so every form is
        // offered a password to send.
        m_server.ServeText("/login.html", html, "text/html");
        const std::string url = m_server.Url("/login.html");
        Store(url, "alice", "secret");

        CUtf8String page;
        EXPECT_TRUE(FetchPageWithLogin(url.c_str(), page, kTimeout, nullptr, true, kPromptForCredentials))
            << form;
        // The fetch still succeeds and returns the log-in page itself, because the form is not
        // submitted.
        EXPECT_EQ(html, page.GetString()) << "the page stays as fetched";
    }
    EXPECT_TRUE(foreign.Hits().empty());
    // Only GETs reached the page's own server, so not even the https form led to a submission
    // there.
    for (const HttpHit& hit : m_server.Hits())
        EXPECT_EQ("GET", hit.method);
    // No prompt was shown either, even though these fetches were allowed to prompt.
    EXPECT_TRUE(m_prompt.Calls().empty());
}

TEST_F(WebLoginFetchTest, FormLogInWithoutStoredCredentials)
{
    // The feed sends a reader without its session cookie to the log-in page.
    m_server.Get("/feed", [](const httplib::Request& request, httplib::Response& response) {
        if (request.get_header_value("Cookie").find("session=ok") != std::string::npos)
            response.set_content("<rss>feed</rss>", "application/rss+xml");
        else
            response.set_redirect("/login/form.html");
    });
    const std::string loginPage =
        "<form method=post action=check><input name=u><input type=password name=p></form>";
    m_server.ServeText("/login/form.html", loginPage, "text/html");
    // The check accepts only dave's fields, then sets the session cookie and sends the reader back
    // to the feed, which now serves it.
    m_server.Post("/login/check", [](const httplib::Request& request, httplib::Response& response) {
        if (request.body != "u=dave&p=pw4")
            return response.set_content("wrong", "text/plain");
        response.set_header("Set-Cookie", "session=ok; Path=/");
        response.set_redirect("/feed");
    });
    const std::string feed = m_server.Url("/feed");
    m_prompt.AnswerWith("dave", "pw4");

    CUtf8String page;
    // In the background no credentials exist and no prompt may be shown, so the fetch returns the
    // log-in form as its page without submitting it.
    EXPECT_TRUE(FetchPageWithLogin(feed.c_str(), page, kTimeout, nullptr, true, kNeverPrompt));
    EXPECT_EQ(loginPage, page.GetString()) << "background: the page as fetched";
    EXPECT_TRUE(m_prompt.Calls().empty());
    EXPECT_EQ(0u, m_server.HitCount("/login/check"));

    EXPECT_TRUE(FetchPageWithLogin(feed.c_str(), page, kTimeout, nullptr, true, kPromptForCredentials));
    EXPECT_STREQ("<rss>feed</rss>", page.GetString());
    ASSERT_EQ(1u, m_prompt.Calls().size());
    // The prompt is titled with the log-in form's URL, not the feed's, and its answer is stored
    // for that URL.
    EXPECT_EQ(m_server.Url("/login/form.html"), m_prompt.Calls()[0].title);

    // A new session (no cookie): the answer stored for the log-in page serves a background fetch.
    fs::remove_all(CacheFolder());
    EXPECT_TRUE(FetchPageWithLogin(feed.c_str(), page, kTimeout, nullptr, true, kNeverPrompt));
    EXPECT_STREQ("<rss>feed</rss>", page.GetString());
    EXPECT_EQ(1u, m_prompt.Calls().size());
    // There are two submissions in total: the prompted one and this background one, which uses the
    // stored answer.
    EXPECT_EQ(2u, m_server.HitCount("/login/check"));
}

TEST_F(WebLoginFetchTest, CookieFileNamesFollowSchemeAndHost)
{
    const CDiskFile cache("/cache");
    struct Case
    {
        const char* url;
        const char* file;
    };
    // Path and query do not change the name, so both http URLs on example.com share a file, while
    // the https address of the same host gets another.
    const Case cases[] = {
        {"http://example.com/", "/cache/a6bf1757fff057f266b697df9cf176fd.cookie"},
        {"http://example.com/news/feed.xml?x=1", "/cache/a6bf1757fff057f266b697df9cf176fd.cookie"},
        {"https://example.com/news/feed.xml", "/cache/182ccedb33a9e03fbf1079b209da1a31.cookie"},
        {"http://127.0.0.1:8080/a", "/cache/ee71830d485aca6abfca0ebb34561f72.cookie"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.file, GetSiteCookieFile(c.url, cache).GetPath().GetString()) << c.url;
}

TEST_F(WebLoginFetchTest, TwoAddressesOfOneSiteShareTheirCookies)
{
    m_server.Get("/set", [](const httplib::Request&, httplib::Response& response) {
        response.set_header("Set-Cookie", "visit=1; Path=/; Max-Age=3600");
        response.set_content("set", "text/plain");
    });
    m_server.Get("/other/check", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content(request.get_header_value("Cookie"), "text/plain");
    });
    CUtf8String page;
    ASSERT_TRUE(
        FetchPageWithLogin(m_server.Url("/set").c_str(), page, kTimeout, nullptr, false, kNeverPrompt));
    ASSERT_TRUE(FetchPageWithLogin(m_server.Url("/other/check").c_str(), page, kTimeout, nullptr, false,
                                   kNeverPrompt));
    EXPECT_STREQ("visit=1", page.GetString());
    // The cookie file computed from the site root is the one that holds the cookie.
    const CDiskFile expected = GetSiteCookieFile(m_server.Url("/").c_str(), CDiskFile(CacheFolder().c_str()));
    EXPECT_NE(std::string::npos, ReadFileText(expected.GetPath().GetString()).find("visit"));
}

TEST_F(WebLoginFetchTest, RequestsGoThroughTheConfiguredProxy)
{
    HttpTestProxy proxy;
    CProxySettings settings;
    // Only host and port are set, and both fetches must reach the server through the proxy.
    settings.strHostname = "127.0.0.1";
    settings.strPort = std::to_string(proxy.Port()).c_str();
    GetConfig()->SetProxySettings(settings);
    m_server.ServeText("/feed", "via proxy");

    CUtf8String page;
    EXPECT_TRUE(
        FetchPageWithLogin(m_server.Url("/feed").c_str(), page, kTimeout, nullptr, false, kNeverPrompt));
    EXPECT_STREQ("via proxy", page.GetString());
    CUtf8String headers;
    EXPECT_TRUE(FetchUrlWithLogin(m_server.Url("/feed").c_str(), headers, kTimeout, false, kNeverPrompt));
    EXPECT_TRUE(headers.Contains("200")) << headers.GetString();
    const std::vector<HttpHit> hits = proxy.Hits();
    ASSERT_EQ(2u, hits.size());
    // The proxy saw the full URL as the request target, and the second hit shows that the header
    // fetch uses HEAD.
    EXPECT_EQ(m_server.Url("/feed"), hits[0].target);
    EXPECT_EQ("HEAD", hits[1].method);
}

} // namespace
