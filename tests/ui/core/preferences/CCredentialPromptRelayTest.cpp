/*
 * Tests that CCredentialPromptRelay carries credential prompts raised on worker threads to the
 * thread that drains the CFrameMessageRouter, and hands each answer back. The test thread plays
 * the UI thread: Pump drains the router until a worker's future is ready. FakeDialog stands in for
 * the modal dialog, draining the router itself while it is up and recording each run. The cases
 * cover a real login fetch, answers and cancels, timeouts that end a shown dialog or drop an
 * unshown prompt, one dialog at a time, and a closed router or detached relay answering at once.
 */
#include "ui/core/preferences/CCredentialPromptRelay.h"

#include "foundation/xml/CXercesPlatformGuard.h"
#include "settings/CConfig.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitFor.h"
#include "ui/core/frame/CFrameMessageRouter.h"
#include "web/WebLoginFetch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

using namespace quenlark::test;

namespace
{

// The dialog as the UI thread runs it: each run recorded with its thread; while it is up it keeps
// handling the router's calls, as a modal loop does, until it is answered or ended.
class FakeDialog final : public IUserPassDialogPort
{
public:
    explicit FakeDialog(CFrameMessageRouter& router) : m_router(router) {}

    // Records the run, then drains the router for openFor and, with stayOpen, until EndShown; it
    // returns false and leaves user and password as passed when it was ended or accept is off, and
    // otherwise writes the scripted answer.
    bool Run(const CUtf8String& title, CUtf8String& user, CUtf8String& password) override
    {
        ++runs;
        threads.push_back(std::this_thread::get_id());
        titles.emplace_back(title.GetString());
        shownUsers.emplace_back(user.GetString());
        // m_depth counts the runs now on the stack; a maxDepth of 1 means no prompt was shown
        // while another was up.
        maxDepth = std::max(maxDepth, ++m_depth);
        bool ended = false;
        // Up for a while, handling calls meanwhile: a second prompt queued now would nest.
        const auto openUntil = std::chrono::steady_clock::now() + openFor;
        while (std::chrono::steady_clock::now() < openUntil)
        {
            m_router.Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (stayOpen)
        {
            // Reset so that an EndShown from an earlier run cannot end this one at once.
            m_ended = false;
            WaitFor([&] {
                m_router.Drain();
                return m_ended;
            });
            ended = m_ended;
        }
        --m_depth;
        if (ended || !accept)
            return false;
        user = answerUser.c_str();
        password = answerPassword.c_str();
        return true;
    }
    // Counted, and the flag ends the stayOpen wait in Run; the timeout test expects the relay to
    // call this once.
    void EndShown() override
    {
        ++ends;
        m_ended = true;
    }

    bool accept = true;
    bool stayOpen = false; // up until ended
    std::chrono::milliseconds openFor{0};
    std::string answerUser = "carol";
    std::string answerPassword = "pw3";
    int runs = 0;
    int ends = 0;
    int maxDepth = 0;
    std::vector<std::thread::id> threads;
    std::vector<std::string> titles;
    std::vector<std::string> shownUsers;

private:
    CFrameMessageRouter& m_router;
    int m_depth = 0;
    bool m_ended = false;
};

struct Answer
{
    bool accepted = false;
    std::string user;
    std::string password;
};

class CCredentialPromptRelayTest : public ::testing::Test
{
protected:
    // A prompt from another thread, its answer in the future.
    std::future<Answer> PromptFromWorker(CCredentialPromptRelay& relay, const char* shownUser = "known")
    {
        // The relay is captured by reference, so each test takes the answer before its relay goes
        // out of scope; "untouched" marks a password the prompt never wrote.
        return std::async(std::launch::async, [&relay, shownUser]() {
            CUtf8String user(shownUser);
            CUtf8String password("untouched");
            Answer answer;
            answer.accepted = relay.PromptUserPass("http://site.example/", user, password);
            answer.user = user.GetString();
            answer.password = password.GetString();
            return answer;
        });
    }

    // The UI thread's loop until the answer is there.
    Answer Pump(std::future<Answer>& answer)
    {
        // Draining on the calling thread runs the relay's queued calls here, the dialog included;
        // wait_for with zero only polls the future.
        EXPECT_TRUE(WaitFor([&] {
            m_router.Drain();
            return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        }));
        return answer.get();
    }

    CFrameMessageRouter m_router;
    // Declared after m_router, so members are initialised in that order and the dialog's reference
    // binds to a constructed router.
    FakeDialog m_dialog{m_router};
};

} // namespace

TEST_F(CCredentialPromptRelayTest,
       APromptRaisedByABackgroundFetchIsShownOnTheUiThreadAndItsAnswerReachesTheFetch)
{
    CXercesPlatformGuard xml;
    TempDir dir;
    // Points the documents folder into the temporary folder, so the configuration and credentials
    // that GetConfig creates live there.
    ScopedEnv documents{"QUENLARK_DOCUMENTS_DIR", dir.File("Documents")};
    ASSERT_NE(GetConfig(), nullptr);
    HttpTestServer server;
    server.Get("/feed", RequiringAuthorization("Basic Y2Fyb2w6cHcz", "carol's feed")); // carol:pw3
    CCredentialPromptRelay relay(m_router, m_dialog);
    // Set globally so the fetch's prompt reaches this relay; it is cleared again before the relay
    // is destroyed.
    SetCredentialPromptPort(&relay);
    const std::string url = server.Url("/feed");

    // The server answers with the page only once the request carries the credentials the dialog
    // gives, so success means the answer got back into the fetch; the page text travels in
    // Answer::user.
    auto fetch = std::async(std::launch::async, [&url]() {
        CUtf8String page;
        const bool ok =
            FetchPageWithLogin(url.c_str(), page, 10, nullptr, /*withLogin=*/true, kPromptForCredentials);
        return Answer{ok, page.GetString(), ""};
    });
    const Answer fetched = Pump(fetch);
    SetCredentialPromptPort(nullptr);

    EXPECT_TRUE(fetched.accepted);
    EXPECT_EQ(fetched.user, "carol's feed");
    ASSERT_EQ(m_dialog.runs, 1);
    EXPECT_EQ(m_dialog.threads[0], std::this_thread::get_id()) << "the dialog ran on the UI thread";
    EXPECT_EQ(m_dialog.titles[0], url);
    CUtf8String user;
    CUtf8String password;
    ASSERT_TRUE(GetConfig()->GetCredentials().FindSiteCredential(url.c_str(), user, password));
    EXPECT_STREQ(password.GetString(), "pw3");
    DeleteConfig();
}

TEST_F(CCredentialPromptRelayTest, AnswersTravelBackAndACancelLeavesTheTextsAlone)
{
    CCredentialPromptRelay relay(m_router, m_dialog);
    auto answered = PromptFromWorker(relay);
    Answer answer = Pump(answered);
    EXPECT_TRUE(answer.accepted);
    EXPECT_EQ(answer.user, "carol");
    EXPECT_EQ(answer.password, "pw3");
    EXPECT_EQ(m_dialog.shownUsers[0], "known") << "the user name known so far is offered";

    // Declining makes Run return false without touching the texts, so the worker gets its own user
    // name and password back.
    m_dialog.accept = false;
    auto cancelled = PromptFromWorker(relay);
    answer = Pump(cancelled);
    EXPECT_FALSE(answer.accepted);
    EXPECT_EQ(answer.user, "known");
    EXPECT_EQ(answer.password, "untouched");

    // On the UI thread itself the dialog runs at once.
    m_dialog.accept = true;
    CUtf8String user("u");
    CUtf8String password;
    // On this thread no Pump is needed: the call returns with the dialog's answer.
    EXPECT_TRUE(relay.PromptUserPass("http://site.example/", user, password));
    EXPECT_STREQ(password.GetString(), "pw3");
    EXPECT_EQ(m_dialog.threads.back(), std::this_thread::get_id());
}

TEST_F(CCredentialPromptRelayTest, APromptNotAnsweredInTimeCountsAsCancelledAndItsDialogIsEnded)
{
    // Shown but not answered: the waiting thread gives up and the dialog is ended.
    CCredentialPromptRelay relay(m_router, m_dialog, std::chrono::milliseconds(300));
    // With a 300 ms wait and a dialog that stays up until ended, the relay gives up, answers false
    // and ends the dialog once.
    m_dialog.stayOpen = true;
    auto shown = PromptFromWorker(relay);
    const Answer answer = Pump(shown);
    EXPECT_FALSE(answer.accepted);
    EXPECT_EQ(answer.password, "untouched");
    EXPECT_EQ(m_dialog.runs, 1);
    EXPECT_EQ(m_dialog.ends, 1);

    // Not shown in time (the UI thread was busy): it never comes up afterwards.
    m_dialog.stayOpen = false;
    // The test thread does not drain while late.get() waits, so this prompt times out unshown; the
    // Drain afterwards finds it and still runs no dialog.
    auto late = PromptFromWorker(relay);
    EXPECT_FALSE(late.get().accepted);
    m_router.Drain();
    EXPECT_EQ(m_dialog.runs, 1);
}

TEST_F(CCredentialPromptRelayTest, PromptsFromSeveralThreadsAreShownOneAtATime)
{
    CCredentialPromptRelay relay(m_router, m_dialog);
    // Each dialog stays up 200 ms, draining meanwhile, so the second prompt is queued while the
    // first is shown; a maxDepth of 1 shows it waited.
    m_dialog.openFor = std::chrono::milliseconds(200);
    auto first = PromptFromWorker(relay, "first");
    auto second = PromptFromWorker(relay, "second");
    EXPECT_TRUE(Pump(first).accepted);
    EXPECT_TRUE(Pump(second).accepted);
    EXPECT_EQ(m_dialog.runs, 2);
    EXPECT_EQ(m_dialog.maxDepth, 1);
}

TEST_F(CCredentialPromptRelayTest, AClosingFrameAnswersEveryPromptAtOnce)
{
    // Ten minutes, so only the close can answer in time; the wait below makes sure the prompt is
    // queued first.
    CCredentialPromptRelay relay(m_router, m_dialog, std::chrono::minutes(10));
    auto waiting = PromptFromWorker(relay);
    ASSERT_TRUE(WaitFor([&] { return m_router.GetPendingCount() == 1; }));
    m_router.Close();
    EXPECT_FALSE(waiting.get().accepted) << "answered when the router closed, not after ten minutes";
    EXPECT_EQ(m_dialog.runs, 0);

    // After Detach, prompts from a worker and from this thread alike return false with no dialog.
    relay.Detach();
    auto detached = PromptFromWorker(relay);
    EXPECT_FALSE(detached.get().accepted);
    CUtf8String user;
    CUtf8String password;
    EXPECT_FALSE(relay.PromptUserPass("http://site.example/", user, password));
    EXPECT_EQ(m_dialog.runs, 0);
}
