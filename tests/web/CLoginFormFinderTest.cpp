/*
 * Tests the login form finder. FindLoginForm scans HTML for the first form that has a usable
 * method and a password input, and fills a CFormFinderSink with that form's method, action, field
 * names and values. The sink's SetBaseUrl splits a page address into a site root and a directory
 * base. The finder uses these to turn a relative action into a full address, and a base tag in the
 * page replaces both. The cases cover that split, action resolution, which fields are taken, and
 * pages where no form qualifies.
 */
#include "web/CLoginFormFinder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Copies the sink's CUtf8String lists into std::string so gtest can compare whole vectors and
// print them on failure.
std::vector<std::string> Texts(const std::vector<CUtf8String>& list)
{
    std::vector<std::string> out;
    for (const CUtf8String& text : list)
        out.emplace_back(text.GetString());
    return out;
}

TEST(CLoginFormFinderTest, BaseAndSiteRootOfAPageAddress)
{
    struct Case
    {
        const char* url;
        const char* root;
        const char* base;
    };
    const Case cases[] = {
        {"http://h.example/a/b/page.html", "http://h.example", "http://h.example/a/b/"},
        {"https://h.example:8443/a/", "https://h.example:8443", "https://h.example:8443/a/"},
        {"http://h.example", "http://h.example", "http://h.example/"},
        {"http://h.example/", "http://h.example", "http://h.example/"},
        // A "/" in the query is not part of the path.
        {"http://h.example/dir/page?next=/x/y", "http://h.example", "http://h.example/dir/"},
        {"http://h.example?next=/x/y", "http://h.example", "http://h.example/"},
        {"page.html", "", ""},
        {"://h.example/a/", "", ""},
        {"", "", ""},
    };
    for (const Case& c : cases)
    {
        // A fresh sink for each case, so no base from an earlier case carries over.
        CFormFinderSink sink;
        sink.SetBaseUrl(c.url);
        EXPECT_STREQ(c.root, sink.GetSiteRoot().GetString()) << c.url;
        EXPECT_STREQ(c.base, sink.GetBaseUrl().GetString()) << c.url;
    }
}

// A relative action is joined to the base, an action starting with "/" is joined to the site root,
// and a full address stands as written. A form without an action resolves to the base itself.
TEST(CLoginFormFinderTest, ActionIsResolvedAgainstTheBaseOrTheSiteRoot)
{
    struct Case
    {
        const char* page;
        const char* html;
        const char* actionUrl;
    };
    const Case cases[] = {
        {"http://h.example/one/two/index.html",
         "<form method=post action=login.cgi><input type=password name=p></form>",
         "http://h.example/one/two/login.cgi"},
        {"http://h.example/one/two/index.html",
         "<form method=post action=\"/session/new\"><input type=password name=p></form>",
         "http://h.example/session/new"},
        {"http://h.example/one/two/index.html",
         "<form method=post action='https://other.example/in'><input type=password name=p></form>",
         "https://other.example/in"},
        {"http://h.example/one/index.html", "<form method=post><input type=password name=p></form>",
         "http://h.example/one/"},
        // A base tag replaces the page's own base and root.
        {"http://h.example/one/index.html",
         "<head><base href=\"http://cdn.example/x/y.html\"></head>"
         "<form method=post action=in><input type=password name=p></form>",
         "http://cdn.example/x/in"},
    };
    for (const Case& c : cases)
    {
        CFormFinderSink form;
        ASSERT_TRUE(FindLoginForm(c.html, c.page, form)) << c.html;
        EXPECT_STREQ(c.actionUrl, form.GetActionUrl().GetString()) << c.html;
    }
}

// The GET search form has no password, so the second form is chosen, and the third is never used.
// Tag, attribute and type names match in any case, and the method comes back lower-cased ("Post"
// gives "post").
TEST(CLoginFormFinderTest, TakesTheFieldsOfTheFirstFormWithAPassword)
{
    const char* page = "<html><body>"
                       "<FORM METHOD=\"GET\" action=\"/search\">"
                       "<input type=text name=q value=news><input type=submit name=go value=Find>"
                       "</FORM>"
                       "<form method=\"Post\" action=\"login.php\">"
                       "<input type=\"text\" name=\"user\">"
                       "<input TYPE=\"PASSWORD\" name=\"pass\" value=\"ignored\">"
                       "<input type=\"hidden\" name=\"token\" value=\"t0k\">"
                       "<input type=\"checkbox\" name=\"remember\" value=\"1\">"
                       "<input type=\"button\" name=\"help\" value=\"?\">"
                       "<input name=\"plain\">"
                       "<input type=\"submit\" value=\"Sign in\">"
                       "<input type=\"submit\" name=\"go\" value=\"Sign in\">"
                       "</form>"
                       "<form method=post action=other><input type=password name=second></form>"
                       "</body></html>";
    CFormFinderSink form;
    ASSERT_TRUE(FindLoginForm(page, "http://h.example/site/", form));
    EXPECT_STREQ("post", form.GetMethod().GetString());
    // GetAction returns the action exactly as written. The resolved address comes from
    // GetActionUrl instead.
    EXPECT_STREQ("login.php", form.GetAction().GetString());
    // Check box and button are not filled in; an input without a name adds no pair.
    const std::vector<std::string> names = {"user", "pass", "token", "plain", "go"};
    // The password's own value is replaced by kPasswordPlaceholder. Named inputs without a value
    // give an empty string, and the hidden field keeps "t0k". Only the named submit is kept, with
    // its label as value.
    const std::vector<std::string> values = {"", CFormFinderSink::kPasswordPlaceholder, "t0k", "", "Sign in"};
    EXPECT_EQ(names, Texts(form.GetNames()));
    EXPECT_EQ(values, Texts(form.GetValues()));
    // The count is of the pairs taken (five), not of the nine inputs written.
    EXPECT_EQ(5, form.GetInputCount());
}

TEST(CLoginFormFinderTest, PagesWithoutALogInForm)
{
    const char* pages[] = {
        "<p>Just a page</p>",
        "<form method=post action=x><input type=text name=q></form>",
        // A form without a usable method does not count, even with a password.
        "<form action=x><input type=password name=p></form>",
        "<form method=put action=x><input type=password name=p></form>",
        // A password input outside any form.
        "<input type=password name=p>",
    };
    for (const char* page : pages)
    {
        CFormFinderSink form;
        // A failed search must also leave the sink without names, so nothing half-filled reaches
        // the caller.
        EXPECT_FALSE(FindLoginForm(page, "http://h.example/", form)) << page;
        EXPECT_TRUE(form.GetNames().empty()) << page;
    }
}

TEST(CLoginFormFinderTest, AnUnclosedLogInFormIsNotReplacedByTheNextForm)
{
    CFormFinderSink form;
    // The second form starts before the first one is closed. The open form "a" is kept, and the
    // text input of "b" is not added to it.
    ASSERT_TRUE(FindLoginForm("<form method=post action=a><input type=password name=p>"
                              "<form method=post action=b><input type=text name=q></form>",
                              "http://h.example/", form));
    EXPECT_STREQ("a", form.GetAction().GetString());
    EXPECT_EQ(std::vector<std::string>{"p"}, Texts(form.GetNames()));
}

} // namespace
