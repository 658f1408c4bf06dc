#include "ui/core/browser/CNavigationPolicy.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

constexpr const char* kFolder = "/opt/quenlark/template";

struct NavigatingCase
{
    const char* url;
    bool mainFrame;
    bool programPageShown;
    bool veto;
    const char* command; // null: no command runs
    bool scriptsOff;
    bool own = false; // the program or the address bar asked for the address
};

// A policy whose shown page is a written page (or a web page).
CNavigationPolicy PolicyShowing(bool programPage)
{
    CNavigationPolicy policy;
    const CUtf8String written = policy.NewProgramPageUrl(kFolder);
    policy.OnWritingPage();
    policy.OnLoaded(programPage ? written : CUtf8String("https://example.test/"));
    return policy;
}

} // namespace

TEST(CNavigationPolicyTest, VetoesAndAppCommandsFollowThePageShownAndTheFrame)
{
    const std::string nextWritten = std::string("file://") + kFolder + "/quenlark-page-2";
    const NavigatingCase cases[] = {
        // "app:" never loads, and runs only from the main frame of a written page.
        {"app:refresh", true, true, true, "refresh", false},
        {"APP:Refresh", true, true, true, "Refresh", false},
        {"app:", true, true, true, "", false},
        {"app:refresh", false, true, true, nullptr, false},
        {"app:refresh", true, false, true, nullptr, false},
        // Script addresses never load, whoever asks.
        {"javascript:document.title='x'", true, true, true, nullptr, false},
        {"JavaScript:void(0)", true, false, true, nullptr, false},
        {"javascript:alert(1)", false, false, true, nullptr, false},
        // Going to a written page turns scripts off before it arrives; only its main frame counts.
        {nextWritten.c_str(), true, false, false, nullptr, true},
        {nextWritten.c_str(), false, false, false, nullptr, false},
        // Web pages load as they are.
        {"https://example.test/story", true, true, false, nullptr, false},
        {"http://example.test/", false, false, false, nullptr, false},
        // A local file: from the program, the address bar, or a written page's own links only;
        // never from a web page's links or frames.
        {"file:///etc/passwd", true, false, true, nullptr, false},
        {"FILE:///etc/passwd", false, true, true, nullptr, false},
        {"file:///etc/passwd", true, false, false, nullptr, false, /*own=*/true},
        {"file:///etc/passwd", false, false, true, nullptr, false, /*own=*/true},
        {"file:///home/me/Music/e.mp3", true, true, false, nullptr, false},
        // "app" further in is no scheme.
        {"https://example.test/app:refresh", true, true, false, nullptr, false},
    };
    for (const NavigatingCase& row : cases)
    {
        CNavigationPolicy policy = PolicyShowing(row.programPageShown);
        if (row.own)
            policy.OnOwnNavigation();
        const CNavigationPolicy::CNavigating decision = policy.OnNavigating(row.url, row.mainFrame);
        EXPECT_EQ(row.veto, decision.veto) << row.url;
        EXPECT_EQ(row.command != nullptr, decision.runCommand) << row.url;
        EXPECT_STREQ(row.command != nullptr ? row.command : "", decision.command.GetString()) << row.url;
        EXPECT_EQ(row.scriptsOff, decision.scriptsOff) << row.url;
    }
}

TEST(CNavigationPolicyTest, OnlyWebLinksForAnotherWindowOpenInThePane)
{
    const std::pair<const char*, bool> cases[] = {
        {"http://example.test/", true},
        {"HTTPS://example.test/a", true},
        {"ftp://example.test/file", false},
        {"file:///etc/passwd", false},
        {"app:refresh", false},
        {"javascript:alert(1)", false},
        {"httpx://example.test/", false},
        {"", false},
    };
    for (const auto& [url, opens] : cases)
        EXPECT_EQ(opens, CNavigationPolicy::OpensInPane(url)) << url;
}

TEST(CNavigationPolicyTest, AWrittenPageCountsAsShownOnlyOnceItsLoadHasEnded)
{
    CNavigationPolicy policy;
    EXPECT_FALSE(policy.IsProgramPage("file:///opt/quenlark/template/quenlark-page-1"))
        << "no page written yet";
    const CUtf8String first = policy.NewProgramPageUrl(kFolder);
    EXPECT_STREQ("file:///opt/quenlark/template/quenlark-page-1", first.GetString());
    EXPECT_STREQ("file:///opt/quenlark/template/quenlark-page-2",
                 policy.NewProgramPageUrl(kFolder).GetString())
        << "each written page has an address of its own";

    // Till its load ends, the old page (here a web page) is the one shown: its "app:" links stay dead.
    policy.OnWritingPage();
    EXPECT_FALSE(policy.OnNavigating("app:refresh", true).runCommand);
    EXPECT_FALSE(policy.OnNavigated(first)) << "scripts stay off on a written page";
    EXPECT_TRUE(policy.IsProgramPageShown());
    EXPECT_TRUE(policy.OnNavigating("app:refresh", true).runCommand);

    // A web page replacing it turns scripts back on and its "app:" links off.
    EXPECT_TRUE(policy.OnNavigated("https://example.test/"));
    EXPECT_FALSE(policy.IsProgramPageShown());
    policy.OnLoaded(first);
    EXPECT_TRUE(policy.IsProgramPageShown());
    policy.OnLoaded("https://example.test/late");
    EXPECT_FALSE(policy.OnNavigating("app:refresh", true).runCommand);
}

TEST(CNavigationPolicyTest, TheProgramsOwnLoadOfALocalFileCountsOnceOnly)
{
    CNavigationPolicy policy = PolicyShowing(/*programPage=*/false);
    policy.OnOwnNavigation();
    EXPECT_FALSE(policy.OnNavigating("file:///home/me/archive/story.html", true).veto);
    policy.OnNavigated("file:///home/me/archive/story.html");
    EXPECT_TRUE(policy.OnNavigating("file:///etc/passwd", true).veto) << "a link of the archived page";
    policy.OnOwnNavigation();
    EXPECT_FALSE(policy.OnNavigating("https://example.test/", true).veto);
    EXPECT_TRUE(policy.OnNavigating("file:///etc/passwd", true).veto) << "the next load is the page's again";
}
