/*
 * Checks that a credential prompt requested on a worker thread is routed through
 * CCredentialPromptRelay and the frame message router to the UI thread, where CWxUserPassDialog
 * shows CPromptUserPassDlg. It also checks that the answer is returned to the waiting caller. A
 * timer-driven "user" reads and answers the modal dialog while the test pumps the event loop until
 * the worker's future is ready. The fixture has the router's wake callback drain the router
 * through CallAfter, so queued requests run on the UI thread. TearDown clears the prompt port
 * before closing the router, then destroys the parent frame and the config.
 */
#include "ui/wx/preferences/CPromptUserPassDlg.h"

#include "foundation/xml/CXercesPlatformGuard.h"
#include "settings/CConfig.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"
#include "tests/support/wx/WxTestSupport.h"
#include "ui/core/frame/CFrameMessageRouter.h"
#include "ui/core/preferences/CCredentialPromptRelay.h"
#include "ui/wx/common/ProgramResources.h"
#include "ui/wx/common/WxText.h"
#include "ui/wx/testhook/ScriptControls.h"
#include "web/WebLoginFetch.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <functional>
#include <future>
#include <thread>

using namespace quenlark::test;

namespace
{

// Calls its function every few milliseconds while the event loop runs, modal loops included.
class Ticker final : public wxTimer
{
public:
    // The 20 ms timer starts as soon as the ticker is constructed, so it is already firing when
    // the background work begins.
    explicit Ticker(std::function<void()> tick) : m_tick(std::move(tick)) { Start(20); }
    void Notify() override { m_tick(); }

private:
    std::function<void()> m_tick;
};

class CPromptUserPassDlgTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { LoadProgramResources(); }
    void SetUp() override
    {
        ASSERT_NE(GetConfig(), nullptr);
        // Messages posted from other threads sit in the router until Drain runs. CallAfter
        // schedules that drain on the UI thread, and without it the worker would block until its
        // timeout.
        m_router.SetWake([this]() { wxTheApp->CallAfter([this]() { m_router.Drain(); }); });
        m_parent = new wxFrame(nullptr, wxID_ANY, "parent");
        m_parent->Show();
    }
    void TearDown() override
    {
        // The relay is a local of the test body and is already destroyed here, so the port is
        // reset rather than left pointing at it.
        SetCredentialPromptPort(nullptr);
        m_router.Close();
        m_parent->Destroy();
        DeleteConfig();
    }

    CXercesPlatformGuard m_xml;
    TempDir m_dir;
    // Declared after m_dir so the temporary directory exists before the documents folder is
    // pointed into it.
    ScopedEnv m_documents{"QUENLARK_DOCUMENTS_DIR", m_dir.File("Documents")};
    CFrameMessageRouter m_router;
    wxFrame* m_parent = nullptr;
};

} // namespace

TEST_F(CPromptUserPassDlgTest, APromptRaisedByABackgroundFetchAppearsOnTheUiThreadAndItsAnswerReachesTheFetch)
{
    HttpTestServer server;
    server.Get("/feed", RequiringAuthorization("Basic Y2Fyb2w6cHcz", "carol's feed")); // carol:pw3
    const std::string url = server.Url("/feed");
    CWxUserPassDialog dialogs(m_parent);
    CCredentialPromptRelay relay(m_router, dialogs);
    SetCredentialPromptPort(&relay);

    // The user: once the prompt is up, reads it, types and presses OK.
    std::string title;
    std::string shownUser = "(not shown)";
    std::string shownPassword;
    std::thread::id promptThread;
    // The guards make the user act once: only on a shown, modal prompt, and only while title is
    // still empty, so ticks during the close do nothing.
    const Ticker user([&]() {
        CPromptUserPassDlg* prompt = dialogs.GetShown();
        if (prompt == nullptr || !prompt->IsModal() || !title.empty())
            return;
        promptThread = std::this_thread::get_id();
        title = ToStdUtf8(prompt->GetTitle());
        shownUser = prompt->GetUser().GetString();
        shownPassword = prompt->GetPassword().GetString();
        SetControlAsUser(FindScriptControl(*prompt, "user"), "carol");
        SetControlAsUser(FindScriptControl(*prompt, "password"), "pw3");
        prompt->EndModal(wxID_OK);
    });
    // The fetch runs on a worker thread because the prompt can only appear while the main thread
    // keeps pumping events.
    auto fetch = std::async(std::launch::async, [&url]() {
        CUtf8String page;
        const bool ok =
            FetchPageWithLogin(url.c_str(), page, 10, nullptr, /*withLogin=*/true, kPromptForCredentials);
        return ok ? std::string(page.GetString()) : std::string("(failed)");
    });
    ASSERT_TRUE(
        PumpUntil([&] { return fetch.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                  std::chrono::seconds(60)));

    EXPECT_EQ(fetch.get(), "carol's feed");
    EXPECT_EQ(promptThread, std::this_thread::get_id()) << "the dialog ran on the UI thread";
    EXPECT_EQ(title, url);
    EXPECT_EQ(shownUser, "");
    EXPECT_EQ(shownPassword, "") << "the password starts empty";
    CUtf8String storedUser;
    CUtf8String storedPassword;
    // The typed answer was saved as a site credential keyed by the feed's URL, not just handed
    // back to the fetch.
    ASSERT_TRUE(GetConfig()->GetCredentials().FindSiteCredential(url.c_str(), storedUser, storedPassword));
    EXPECT_STREQ(storedUser.GetString(), "carol");
}

TEST_F(CPromptUserPassDlgTest, APromptNobodyAnswersInTimeIsClosedAndCountsAsCancelled)
{
    CWxUserPassDialog dialogs(m_parent);
    // Unlike the first test, this relay is given a 500 ms limit; when nobody answers in that time,
    // PromptUserPass returns false.
    CCredentialPromptRelay relay(m_router, dialogs, std::chrono::milliseconds(500));
    bool seen = false;
    // seen latches once a dialog has been shown, proving the timeout ended a prompt that really
    // appeared.
    const Ticker watcher([&]() { seen = seen || dialogs.GetShown() != nullptr; });
    auto prompt = std::async(std::launch::async, [&relay]() {
        CUtf8String user("known");
        CUtf8String password;
        return relay.PromptUserPass("http://site.example/", user, password);
    });
    ASSERT_TRUE(
        PumpUntil([&] { return prompt.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_FALSE(prompt.get());
    EXPECT_TRUE(seen);
    // The pump continues after the relay has returned, to confirm the dialog itself is also
    // closed.
    EXPECT_TRUE(PumpUntil([&] { return dialogs.GetShown() == nullptr; })) << "the dialog was ended";
}
