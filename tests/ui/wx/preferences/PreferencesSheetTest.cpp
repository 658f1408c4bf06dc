// The Preferences sheet's pages on the screen: controls filled from the pages' values, the user's
// changes taken back, what is enabled, and values refused with their field focused.

#include "ui/wx/preferences/CPreferencesWindow.h"

#include "foundation/xml/CXercesPlatformGuard.h"
#include "settings/CConfig.h"
#include "tests/support/ListDatabaseFixture.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "ui/wx/common/ProgramResources.h"
#include "ui/wx/common/WxText.h"
#include "ui/wx/preferences/CPropPageFrameTab.h"
#include "ui/wx/preferences/PrefControls.h"
#include "ui/wx/testhook/ScriptControls.h"

#include <gtest/gtest.h>

#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/timectrl.h>

#include <memory>
#include <string>
#include <vector>

using namespace quenlark::test;

namespace
{

// Each test sets values in m_config, builds the pages from it with Open, drives controls as the
// user would, and reads results back from the controls or from m_config after OK and WriteBack.
class PreferencesSheetTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { LoadProgramResources(); }
    // Message boxes go to m_messages, so their texts can be read and no dialog blocks; TearDown
    // unplugs the recorder before it is destroyed.
    void SetUp() override { SetMessageBoxPort(&m_messages); }
    void TearDown() override
    {
        // The sheet was shown without a modal loop, so it is hidden before its window is
        // destroyed; the check covers tests that never opened one or already dropped it.
        if (m_window)
            m_window->GetSheet().Hide();
        m_window.reset();
        SetMessageBoxPort(nullptr);
    }

    // The sheet over the preferences as they stand, shown without a modal loop, on `page`.
    CTreePropSheet& Open(int page = 0, bool withEngine = true)
    {
        // The pages are built from m_config at this moment, so settings changed before Open are
        // what the controls show; without the engine the sheet has no Bittorrent node.
        m_preferences.BuildPages(m_config, withEngine);
        // Replaces any earlier window, so a test that reopens hides the old sheet first.
        m_window = std::make_unique<CPreferencesWindow>(m_preferences, page, nullptr);
        m_window->GetSheet().Show();
        return m_window->GetSheet();
    }

    // A field of a page by its caption and the field's number, with the page brought to the front
    // as the user would (a page's window is made when it first comes to the front).
    wxWindow* Field(const char* caption, unsigned id) const
    {
        m_window->GetSheet().SelectNode(NodeOf(caption));
        // The page is found by caption because the sheet's nodes and the window's pages are
        // separate lists; some nodes carry no page at all.
        for (const auto& page : m_window->GetPages())
        {
            if (page->GetCaption() == caption)
                return page->FindControl(id);
        }
        // No page with that caption gives nullptr, which FieldAs and Text pass on.
        return nullptr;
    }
    template <typename T> T* FieldAs(const char* caption, unsigned id) const
    {
        // Gives nullptr both for a missing control and for one of another type.
        return dynamic_cast<T*>(Field(caption, id));
    }
    std::string Text(const char* caption, unsigned id) const
    {
        auto* text = FieldAs<wxTextCtrl>(caption, id);
        // "(none)" lets a missing text field fail the comparison with a readable value.
        return text != nullptr ? ToStdUtf8(text->GetValue()) : std::string("(none)");
    }
    int NodeOf(const char* caption) const
    {
        // -1 means no node has the caption; the scheduler test relies on this to show a page left
        // out.
        const std::vector<CPageTreeNode>& nodes = m_window->GetSheet().GetNodes();
        for (std::size_t node = 0; node < nodes.size(); ++node)
        {
            if (nodes[node].text.Equals(caption))
                return static_cast<int>(node);
        }
        return -1;
    }

    // Members are built in declaration order and destroyed in reverse, so the Xerces platform is
    // up before the configuration below and outlives it.
    CXercesPlatformGuard m_xml;
    TempDir m_dir;
    // Must follow m_dir, whose folder it names, and precede m_config, so the variable is set when
    // the configuration is built.
    ScopedEnv m_documents{"QUENLARK_DOCUMENTS_DIR", m_dir.File("Documents")};
    // The program folder's preferences, so the Database page finds the engine plug-in.
    CConfig m_config{ProgramFolder().c_str()};
    CPreferences m_preferences;
    RecordingMessageBox m_messages;
    // Declared last so the window is destroyed before the preferences and recorder it was built
    // over.
    std::unique_ptr<CPreferencesWindow> m_window;
};

} // namespace

TEST_F(PreferencesSheetTest, ThePagesShowTheStoredValuesAndTakeTheUsersChanges)
{
    // Values go into m_config before Open, since BuildPages reads them then.
    CGeneralSettings general = m_config.GetGeneralSettings();
    general.nRefreshRate = 90;
    m_config.SetGeneralSettings(general);
    CTorrentSettings torrent = m_config.GetTorrentSettings();
    torrent.nMaxDownloadRateLimit = 1500;
    torrent.nMaxUploadRateLimit = 0;
    m_config.SetTorrentSettings(torrent);
    m_config.GetCredentials().SetSiteCredential("http://a.example/", "alice", "pw-a");
    CTreePropSheet& sheet = Open();

    EXPECT_EQ(sheet.GetTitle(), "Preferences");
    EXPECT_EQ(Text("General", PrefFrameGeneral::kRefreshEdit), "90");
    EXPECT_EQ(FieldAs<wxChoice>("General", PrefFrameGeneral::kRefreshUnit)->GetStringSelection(), "minute");
    // A stored 1500 reads "1", and spinning to 3 stores 3000 below, so the field counts thousands
    // of the stored value with the remainder dropped.
    EXPECT_EQ(Text("Bittorrent", PrefFrameTorrent::kDownloadRateEdit), "1");
    // A stored 0 reads as the words "No Limit", not a number.
    EXPECT_EQ(Text("Bittorrent", PrefFrameTorrent::kUploadRateEdit), "No Limit");
    // No library-player check is installed here; the podcast test installs one answering true.
    EXPECT_FALSE(Field("Podcast", PrefFramePodcast::kLibraryPlayer)->IsEnabled()) << "no library player here";

    auto* engines = FieldAs<wxChoice>("Database", PrefFrameDatabase::kEngineChoice);
    // The engine plug-in is found in the program folder m_config was read from.
    ASSERT_EQ(engines->GetCount(), 1u);
    EXPECT_EQ(engines->GetString(0), "Kestrel");
    EXPECT_TRUE(
        FieldAs<wxStaticText>("Database", PrefFrameDatabase::kInfoText)->GetLabelText().StartsWith("SQLite"));
    EXPECT_TRUE(FieldAs<wxTextCtrl>("Database", PrefFrameDatabase::kPasswordEdit)->IsEditable());
    EXPECT_FALSE(FieldAs<wxTextCtrl>("Database", PrefFrameDatabase::kUserEdit)->IsEditable());

    // The user: hours for the refresh, a spun rate, a new proxy, a site's new password.
    ASSERT_EQ(SetControlAsUser(Field("General", PrefFrameGeneral::kRefreshEdit), "2"), "");
    // Unit 1 with the value 2 is stored as 120 below: two hours in minutes.
    ASSERT_EQ(SetControlAsUser(Field("General", PrefFrameGeneral::kRefreshUnit), "1"), "");
    // The spin writes its value into the paired edit.
    ASSERT_EQ(SetControlAsUser(Field("Bittorrent", PrefFrameTorrent::kDownloadRateSpin), "3"), "");
    EXPECT_EQ(Text("Bittorrent", PrefFrameTorrent::kDownloadRateEdit), "3");
    ASSERT_EQ(SetControlAsUser(Field("Bittorrent", PrefFrameTorrent::kConnectionsSpin), "500"), "");
    // 500 is clamped to 128, the value stored after OK.
    EXPECT_EQ(Text("Bittorrent", PrefFrameTorrent::kConnectionsEdit), "128") << "held within its range";
    ASSERT_EQ(SetControlAsUser(Field("Proxy", PrefFrameProxy::kHostEdit), "proxy.local"), "");
    ASSERT_EQ(SetControlAsUser(Field("Proxy", PrefFrameProxy::kSocks5Check), "1"), "");
    auto* sites = FieldAs<wxListCtrl>("Personal", PrefFramePersonal::kSiteList);
    ASSERT_EQ(sites->GetItemCount(), 1);
    EXPECT_EQ(sites->GetItemText(0), "http://a.example/");
    // Selecting the row fills the login and password fields from the stored credential.
    ASSERT_EQ(SetControlAsUser(sites, "0"), "");
    EXPECT_EQ(Text("Personal", PrefFramePersonal::kLoginEdit), "alice");
    EXPECT_EQ(Text("Personal", PrefFramePersonal::kPasswordEdit), "pw-a");
    ASSERT_EQ(SetControlAsUser(Field("Personal", PrefFramePersonal::kPasswordEdit), "new"), "");
    // A retype that differs from the new password puts the stored one back, so the pair must be
    // typed again.
    ASSERT_EQ(SetControlAsUser(Field("Personal", PrefFramePersonal::kRetypeEdit), "typo"), "");
    EXPECT_EQ(Text("Personal", PrefFramePersonal::kPasswordEdit), "pw-a")
        << "a mismatch shows the stored password again";
    ASSERT_EQ(SetControlAsUser(Field("Personal", PrefFramePersonal::kPasswordEdit), "new"), "");
    ASSERT_EQ(SetControlAsUser(Field("Personal", PrefFramePersonal::kRetypeEdit), "new"), "");

    // The user's changes reach m_config only after both TryOk and WriteBack.
    ASSERT_TRUE(sheet.TryOk());
    ASSERT_TRUE(m_preferences.WriteBack(m_config, nullptr, nullptr));
    EXPECT_EQ(m_config.GetGeneralSettings().nRefreshRate, 120);
    EXPECT_EQ(m_config.GetTorrentSettings().nMaxDownloadRateLimit, 3000);
    EXPECT_EQ(m_config.GetTorrentSettings().nMaxConnections, 128);
    EXPECT_TRUE(m_config.GetProxySettings().strHostname.Equals("proxy.local"));
    EXPECT_TRUE(m_config.GetProxySettings().bSock5);
    CUtf8String user;
    CUtf8String password;
    ASSERT_TRUE(m_config.GetCredentials().FindSiteCredential("http://a.example/", user, password));
    EXPECT_STREQ(password.GetString(), "new");
}

TEST_F(PreferencesSheetTest, ANumberFieldHoldingNoNumberKeepsItsPageInFrontWithTheFieldFocused)
{
    CTreePropSheet& sheet = Open();
    wxWindow* refresh = Field("General", PrefFrameGeneral::kRefreshEdit);
    // The control takes "abc"; the check runs when the page is left.
    ASSERT_EQ(SetControlAsUser(refresh, "abc"), "");
    // Leaving is refused: the page stays in front, one message is recorded and focus returns to
    // the field.
    sheet.SelectNode(NodeOf("Proxy"));
    EXPECT_EQ(sheet.GetCurrentNode(), NodeOf("General")) << "the page may not be left";
    ASSERT_EQ(m_messages.Texts().size(), 1u);
    EXPECT_EQ(m_messages.Texts()[0], "Refresh Rate: please enter a whole number from 1 to 10080.");
    EXPECT_EQ(wxWindow::FindFocus(), refresh);

    // OK: the first page holding such a value comes to the front.
    ASSERT_EQ(SetControlAsUser(refresh, "15"), "");
    // Field brings Download to the front, which General now allows; "200MB" is not a whole number
    // and is caught by TryOk.
    ASSERT_EQ(SetControlAsUser(Field("Download", PrefFrameDownload::kFreeSpaceEdit), "200MB"), "");
    EXPECT_FALSE(sheet.TryOk());
    EXPECT_EQ(sheet.GetCurrentNode(), NodeOf("Download"));
    EXPECT_EQ(wxWindow::FindFocus(), Field("Download", PrefFrameDownload::kFreeSpaceEdit));
    ASSERT_EQ(m_messages.Texts().size(), 2u);
    EXPECT_EQ(m_messages.Texts()[1],
              "Minimum free space in MB: please enter a whole number from 0 to 1048576.");
    ASSERT_EQ(SetControlAsUser(Field("Download", PrefFrameDownload::kFreeSpaceEdit), "300"), "");
    // With both values in range OK passes.
    EXPECT_TRUE(sheet.TryOk());
}

TEST_F(PreferencesSheetTest, TheSchedulersModeEnablesItsOwnControlsAndAStartPageOpensInFront)
{
    CDownloadSettings download = m_config.GetDownloadSettings();
    // Timer 1 is stored as enabled, so its picker comes up enabled once the run-at mode is on.
    download.bEnableTimer[1] = true;
    m_config.SetDownloadSettings(download);
    CTreePropSheet& sheet = Open(CPreferences::kStartPersonalWithoutEngine, /*withEngine=*/false);
    EXPECT_EQ(sheet.GetCurrentNode(), NodeOf("Personal"));
    EXPECT_EQ(NodeOf("Bittorrent"), -1);

    // In the interval mode the timer checks are disabled, even timer 1's stored one.
    EXPECT_TRUE(Field("Download", PrefFrameDownload::kIntervalChoice)->IsEnabled());
    EXPECT_FALSE(Field("Download", PrefFrameDownload::kTimerChecks[1])->IsEnabled());
    // In run-at mode each picker follows its own check: picker 0 stays off until check 0 is set,
    // while picker 1 is on from the stored setting.
    ASSERT_EQ(SetControlAsUser(Field("Download", PrefFrameDownload::kRunAt), "1"), "");
    EXPECT_FALSE(Field("Download", PrefFrameDownload::kIntervalChoice)->IsEnabled());
    EXPECT_TRUE(Field("Download", PrefFrameDownload::kTimerChecks[0])->IsEnabled());
    EXPECT_FALSE(Field("Download", PrefFrameDownload::kTimerPickers[0])->IsEnabled());
    EXPECT_TRUE(Field("Download", PrefFrameDownload::kTimerPickers[1])->IsEnabled());
    ASSERT_EQ(SetControlAsUser(Field("Download", PrefFrameDownload::kTimerChecks[0]), "1"), "");
    EXPECT_TRUE(Field("Download", PrefFrameDownload::kTimerPickers[0])->IsEnabled());
    ASSERT_EQ(SetControlAsUser(Field("Download", PrefFrameDownload::kTimerPickers[0]), "09:05"), "");

    // Unchecking purge disables its days field and stores false below.
    ASSERT_EQ(SetControlAsUser(Field("General", PrefFrameGeneral::kPurgeOlder), "0"), "");
    EXPECT_FALSE(Field("General", PrefFrameGeneral::kPurgeDays)->IsEnabled());

    ASSERT_TRUE(sheet.TryOk());
    ASSERT_TRUE(m_preferences.WriteBack(m_config, nullptr, nullptr));
    const CDownloadSettings taken = m_config.GetDownloadSettings();
    EXPECT_FALSE(taken.bIntervalScheduler);
    EXPECT_TRUE(taken.bEnableTimer[0]);
    std::tm local = {};
    const std::time_t first = taken.timer[0];
    // The time is broken down in local time, as the picker was given "09:05".
    localtime_r(&first, &local);
    EXPECT_EQ(local.tm_hour, 9);
    EXPECT_EQ(local.tm_min, 5);
    EXPECT_FALSE(m_config.GetGeneralSettings().bPurgeItemOldThan);
}

TEST_F(PreferencesSheetTest, TheDeleteKeyRemovesASiteFromThePasswordManagerOnly)
{
    m_config.GetCredentials().SetSiteCredential("http://a.example/", "alice", "pw-a");
    m_config.GetCredentials().SetSiteCredential("http://b.example/", "bob", "pw-b");
    Open(CPreferences::kStartPersonalWithEngine);
    auto* sites = FieldAs<wxListCtrl>("Personal", PrefFramePersonal::kSiteList);
    ASSERT_EQ(SetControlAsUser(sites, "0"), "");
    // A list key-down event carrying WXK_DELETE is built and sent straight to the list, standing
    // in for a key press on it.
    wxListEvent pressed(wxEVT_LIST_KEY_DOWN, sites->GetId());
    pressed.m_code = WXK_DELETE;
    pressed.SetEventObject(sites);
    sites->ProcessWindowEvent(pressed);
    ASSERT_EQ(sites->GetItemCount(), 1);
    EXPECT_EQ(sites->GetItemText(0), "http://b.example/");
    // After row 0 is removed, the remaining site moves to row 0, is selected and fills the login
    // field.
    EXPECT_EQ(sites->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 0) << "the next site is chosen";
    EXPECT_EQ(Text("Personal", PrefFramePersonal::kLoginEdit), "bob");
    // Neither TryOk nor WriteBack runs, so the credential store still holds the removed site.
    EXPECT_TRUE(m_config.GetCredentials().Contains("http://a.example/")) << "the store changes only on OK";
}

// The players are named by what they do here; each choice still stores the value it always did.
TEST_F(PreferencesSheetTest, ThePodcastPlayersAreNamedByWhatTheyDoAndKeepTheirStoredValues)
{
    // A check answering true makes the library player available; without it the first test finds
    // the radio disabled.
    CConfig::SetLibraryPlayerCheck([] { return true; });
    // The unique_ptr is a scope guard: its pointer is non-null, so the deleter runs on every exit,
    // including an ASSERT returning early, and later tests see no check installed.
    const std::unique_ptr<void, void (*)(void*)> uninstall(
        this, [](void*) { CConfig::SetLibraryPlayerCheck(nullptr); });
    // Each row ties a radio button's id to the label it must show and the value nFormatPlayLists
    // stores for it.
    const struct
    {
        unsigned id;
        const char* label;
        int stored;
    } players[] = {
        {PrefFramePodcast::kSystemPlayer, "Desktop's default player", CPodcastSettings::kPlayerSystem},
        {PrefFramePodcast::kM3uPlayer, "Generic M3U", CPodcastSettings::kPlayerM3u},
        {PrefFramePodcast::kLibraryPlayer, "MPD music library", CPodcastSettings::kPlayerLibrary},
    };
    for (const auto& chosen : players)
    {
        SCOPED_TRACE(chosen.label);
        // Each round stores one player's value and opens a fresh sheet, on which exactly that
        // radio must be checked.
        CPodcastSettings podcast = m_config.GetPodcastSettings();
        podcast.nFormatPlayLists = chosen.stored;
        m_config.SetPodcastSettings(podcast);
        Open();
        for (const auto& player : players)
        {
            auto* radio = FieldAs<wxRadioButton>("Podcast", player.id);
            ASSERT_NE(radio, nullptr);
            EXPECT_EQ(ToStdUtf8(radio->GetLabel()), player.label);
            EXPECT_EQ(radio->GetValue(), player.id == chosen.id) << "the stored player is checked";
        }
        // The user picks the next one: its old value is stored.
        const auto& next = players[(&chosen - players + 1) % std::size(players)];
        ASSERT_EQ(SetControlAsUser(Field("Podcast", next.id), "1"), "");
        ASSERT_TRUE(m_window->GetSheet().TryOk());
        ASSERT_TRUE(m_preferences.WriteBack(m_config, nullptr, nullptr));
        EXPECT_EQ(m_config.GetPodcastSettings().nFormatPlayLists, next.stored);
        // The window is hidden and dropped before the next round's Open replaces it; TearDown then
        // finds none.
        m_window->GetSheet().Hide();
        m_window.reset();
    }
}

// The sheet keeps the size it opened with while the user walks its pages, and every page gets the
// room it asks for.
TEST_F(PreferencesSheetTest, TheSheetKeepsItsSizeFromPageToPageAndEveryPageFits)
{
    CTreePropSheet& sheet = Open();
    const wxSize opened = sheet.GetSize();
    for (int node = 0; node < static_cast<int>(sheet.GetNodes().size()); ++node)
    {
        // Selecting each node in turn also makes its page window.
        sheet.SelectNode(node);
        const CPageTreeNode& shown = sheet.GetNodes()[static_cast<std::size_t>(node)];
        SCOPED_TRACE(shown.text.GetString());
        ASSERT_EQ(sheet.GetCurrentNode(), node);
        EXPECT_EQ(sheet.GetSize(), opened);
        const wxWindow* page = sheet.GetNodeFrame(node)->GetPage();
        // Nodes without a page, or whose frame holds no page window, get only the size check.
        if (shown.page < 0 || page == nullptr)
            continue;
        EXPECT_GE(page->GetSize().x, page->GetBestSize().x) << "the page is cut on the right";
        EXPECT_GE(page->GetSize().y, page->GetBestSize().y) << "the page is cut at the bottom";
    }
}
