/*
 * Tests CPreferences::Show against the global configuration, kept in a temporary documents folder.
 * ScriptedPreferencesSheet builds the pages and calls the test's user callback, whose true or
 * false stands for OK or Cancel. On OK the pages are checked and written back section by section,
 * torrent and proxy changes go to the engine, and the router receives WM_APP_SETTINGS_CHANGED
 * once. RecordingEngine and the router handler both take a SeenNow snapshot when called, so the
 * tests can tell which sections had already been written at that moment. Further cases cover start
 * pages, rate units, refused fields, the credential store and the podcast folder.
 */
#include "ui/core/preferences/CPreferences.h"

#include "foundation/messaging/FrameMessages.h"
#include "foundation/xml/CXercesPlatformGuard.h"
#include "settings/CConfig.h"
#include "tests/support/ListDatabaseFixture.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScriptedPreferencesSheet.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TorrentEngineStub.h"
#include "ui/core/frame/CFrameMessageRouter.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace quenlark::test;

namespace
{

// The state of the preferences as seen at one moment: which sections hold the sheet's values yet.
struct Written
{
    bool general = false;
    bool podcast = false;
    bool torrent = false;
    bool proxy = false;
    bool personal = false;
};

// Each flag compares one field with the value the first test enters, so it turns true only once
// that section has been written; 180 is the "3" hours that test enters, stored in minutes.
Written SeenNow()
{
    const CConfig& config = *GetConfig();
    Written seen;
    seen.general = config.GetGeneralSettings().nRefreshRate == 180;
    seen.podcast = config.GetPodcastSettings().strPostProcessCommand.Equals("tag %f");
    // The first test turns DHT on, so the stored flag itself serves as the marker.
    seen.torrent = config.GetTorrentSettings().bUseDHT;
    seen.proxy = config.GetProxySettings().strHostname.Equals("proxy.local");
    seen.personal = config.GetPersonalSettings().strEmailAdress.Equals("me@example.org");
    return seen;
}

// A torrent engine that records the settings calls, each with what the preferences held then.
class RecordingEngine final : public TorrentEngineStub
{
public:
    struct Call
    {
        std::string text;
        Written seen;
    };
    std::vector<Call> calls;

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const Call& call : calls)
            texts.push_back(call.text);
        return texts;
    }

    void SetListenPorts(int first, int last) override
    {
        Record("ports " + std::to_string(first) + "-" + std::to_string(last));
    }
    void SetUploadRateLimit(int value) override { Record("upload " + std::to_string(value)); }
    void SetDownloadRateLimit(int value) override { Record("download " + std::to_string(value)); }
    void SetMaxUploads(int value) override { Record("uploads " + std::to_string(value)); }
    void SetMaxConnections(int value) override { Record("connections " + std::to_string(value)); }
    // An empty user and password print as a bare " /", as in "proxy proxy.local:3128 socks5=0 /".
    void SetProxy(const char* host, int port, int socks5, const char* user, const char* password) override
    {
        Record(std::string("proxy ") + host + ":" + std::to_string(port) +
               " socks5=" + std::to_string(socks5) + " " + user + "/" + password);
    }
    void EnableDht(bool enable) override { Record(enable ? "dht on" : "dht off"); }

private:
    // The snapshot is taken when the engine is called, so it shows how far the write-back had got.
    void Record(std::string text) { calls.push_back({std::move(text), SeenNow()}); }
};

class CPreferencesTest : public ::testing::Test
{
protected:
    // GetConfig creates the configuration inside the temporary documents folder, because
    // m_documents was set when the members were built; each settings-changed message records a
    // snapshot.
    void SetUp() override
    {
        ASSERT_NE(GetConfig(), nullptr);
        m_router.Register(FrameMessages::WM_APP_SETTINGS_CHANGED, [this](const CFrameCall&) -> std::intptr_t {
            m_changed.push_back(SeenNow());
            return 0;
        });
    }
    // DeleteConfig writes the files out and drops the configuration, so the next test builds a new
    // one from its own folder.
    void TearDown() override { DeleteConfig(); }

    static CConfig& Config() { return *GetConfig(); }
    // The data files sit under Documents/Quenlark in the temporary folder.
    std::string DataFile(const std::string& name) const { return m_dir.File("Documents/Quenlark/" + name); }

    // Declared in construction order: the XML platform first, then the folder, then the variable
    // pointing into it, all before SetUp calls GetConfig.
    CXercesPlatformGuard m_guard;
    TempDir m_dir;
    ScopedEnv m_documents{"QUENLARK_DOCUMENTS_DIR", m_dir.File("Documents")};
    ScriptedPreferencesSheet m_sheet;
    RecordingMessageBox m_messages;
    CFrameMessageRouter m_router;
    std::vector<Written> m_changed;
};

} // namespace

TEST_F(CPreferencesTest, OkWritesThePagesBackInOrderAndPushesTheTorrentChangesToTheEngine)
{
    // A stored download limit of 1500 bytes per second, so the edit below counts as a change.
    CTorrentSettings torrent = Config().GetTorrentSettings();
    torrent.nMaxDownloadRateLimit = 1500;
    Config().SetTorrentSettings(torrent);
    // The callback plays the user: it edits the pages and returns true, which stands for OK.
    m_sheet.user = [](CPreferences& sheet) {
        PrefFrameGeneral::Controls& general = sheet.General().GetControls();
        general.refreshText = "3";
        general.refreshUnit = IntervalUnit::Hours;
        sheet.Podcast().GetControls().strPostProcessCommand = "tag %f";
        // The rate is entered in kB/s: 10 becomes 10000 bytes, both in the engine call and in the
        // stored settings.
        sheet.Torrent()->SetDownloadRate(10);
        sheet.Torrent()->SetConnections(30);
        sheet.Torrent()->SetDht(true);
        sheet.Proxy().GetControls().strHostname = "proxy.local";
        sheet.Proxy().GetControls().strPort = "3128";
        sheet.Personal().GetControls().personal.strEmailAdress = "me@example.org";
        return true;
    };
    RecordingEngine engine;
    // With an engine, Show adds the Bittorrent page, so seven captions follow.
    CPreferences().Show(&m_sheet, &m_router, &engine, CPreferences::kStartGeneral);

    EXPECT_EQ(m_sheet.captions, (std::vector<std::string>{"General", "Download", "Database", "Proxy",
                                                          "Podcast", "Bittorrent", "Personal"}));
    // Only what changed reaches the engine (the upload rate did not), DHT always, the proxy last.
    EXPECT_EQ(engine.Texts(), (std::vector<std::string>{"download 10000", "connections 30", "dht on",
                                                        "proxy proxy.local:3128 socks5=0 /"}));
    ASSERT_EQ(engine.calls.size(), 4u);
    // The torrent calls come after General and Podcast were written and before the torrent
    // section is; the proxy is compared after the torrent section and before its own is written.
    const Written& first = engine.calls[0].seen;
    EXPECT_TRUE(first.general && first.podcast && !first.torrent && !first.proxy && !first.personal);
    const Written& proxy = engine.calls[3].seen;
    EXPECT_TRUE(proxy.torrent && !proxy.proxy && !proxy.personal);
    // The frame hears of the change once everything is written.
    ASSERT_EQ(m_changed.size(), 1u);
    EXPECT_TRUE(m_changed[0].personal && m_changed[0].proxy);
    EXPECT_EQ(Config().GetTorrentSettings().nMaxDownloadRateLimit, 10000);
    // The upload limit was never edited, so it keeps its 56000 and made no engine call; 3 hours is
    // stored as 180 minutes.
    EXPECT_EQ(Config().GetTorrentSettings().nMaxUploadRateLimit, 56000);
    EXPECT_EQ(Config().GetGeneralSettings().nRefreshRate, 180);
}

TEST_F(CPreferencesTest, ARateIsStoredInBytesOnlyWhenItWasChanged)
{
    // Each case starts from 1500 B/s, which the page shows as 1 kB/s; the stored bytes change only
    // when the final value differs from the shown one.
    struct Case
    {
        const char* name;
        std::function<void(PrefFrameTorrent&)> edit;
        int stored;
        std::vector<std::string> engineCalls;
    };
    // Traced: spinning to 2 and back to 1 keeps 1500 rather than 1000; 3 stores 3000; -4 means no
    // limit, stored as 0; 9000 is held at 512 kB/s, 512000. DHT is sent each time, off here.
    const Case cases[] = {
        {"untouched 1500 B/s stays 1500", [](PrefFrameTorrent&) {}, 1500, {"dht off"}},
        {"spun up and back keeps 1500",
         [](PrefFrameTorrent& page) {
             page.SetDownloadRate(2);
             page.SetDownloadRate(1);
         },
         1500,
         {"dht off"}},
        {"spun to 3 kB/s stores 3000",
         [](PrefFrameTorrent& page) { page.SetDownloadRate(3); },
         3000,
         {"download 3000", "dht off"}},
        {"no limit stores 0",
         [](PrefFrameTorrent& page) { page.SetDownloadRate(-4); },
         0,
         {"download 0", "dht off"}},
        {"held at 512 kB/s",
         [](PrefFrameTorrent& page) { page.SetDownloadRate(9000); },
         512000,
         {"download 512000", "dht off"}},
    };
    for (const Case& c : cases)
    {
        // A fresh CTorrentSettings each round, so only the download limit differs from its
        // defaults and earlier cases leave nothing behind.
        CTorrentSettings torrent;
        torrent.nMaxDownloadRateLimit = 1500;
        Config().SetTorrentSettings(torrent);
        m_sheet.user = [&c](CPreferences& sheet) {
            EXPECT_EQ(sheet.Torrent()->GetControls().downloadRate, 1) << c.name;
            c.edit(*sheet.Torrent());
            return true;
        };
        RecordingEngine engine;
        CPreferences().Show(&m_sheet, &m_router, &engine, CPreferences::kStartGeneral);
        EXPECT_EQ(Config().GetTorrentSettings().nMaxDownloadRateLimit, c.stored) << c.name;
        EXPECT_EQ(engine.Texts(), c.engineCalls) << c.name;
    }
    // RateText gives "No Limit" for 0 and the number itself for 1.
    EXPECT_STREQ(PrefFrameTorrent::RateText(0).GetString(), "No Limit");
    EXPECT_STREQ(PrefFrameTorrent::RateText(1).GetString(), "1");
}

TEST_F(CPreferencesTest, StartPagesCountThePersonalPageOnFromTheLastPageThereIs)
{
    struct Case
    {
        int start;
        bool engine;
        const char* page;
    };
    // With an engine there are seven pages, so 5 is Bittorrent and 6 Personal; without one there
    // are six, so 5 is already Personal and 6 falls back to General, as 7 and -1 do.
    const Case cases[] = {
        {0, true, "General"},  {1, false, "Download"},  {2, false, "Database"}, {3, true, "Proxy"},
        {4, false, "Podcast"}, {5, true, "Bittorrent"}, {5, false, "Personal"}, {6, true, "Personal"},
        {6, false, "General"}, {7, true, "General"},    {-1, true, "General"},
    };
    for (const Case& c : cases)
    {
        // No edits; only the active caption and the number of pages are checked.
        m_sheet.user = nullptr;
        RecordingEngine engine;
        CPreferences().Show(&m_sheet, &m_router, c.engine ? &engine : nullptr, c.start);
        EXPECT_EQ(m_sheet.ActiveCaption(), c.page) << c.start << " " << c.engine;
        EXPECT_EQ(m_sheet.captions.size(), c.engine ? 7u : 6u) << "a Bittorrent page only with an engine";
    }
}

TEST_F(CPreferencesTest, WithoutAnEngineProxyChangesAreStoredButPushedNowhere)
{
    m_sheet.user = [](CPreferences& sheet) {
        // Without an engine there is no Bittorrent page, so Torrent() gives null; the proxy is
        // still stored and the frame hears of it once.
        EXPECT_EQ(sheet.Torrent(), nullptr);
        sheet.Proxy().GetControls().strHostname = "proxy.local";
        sheet.Proxy().GetControls().bSock5 = true;
        return true;
    };
    CPreferences().Show(&m_sheet, &m_router, nullptr, CPreferences::kStartGeneral);
    EXPECT_TRUE(Config().GetProxySettings().bSock5);
    EXPECT_TRUE(Config().GetProxySettings().strHostname.Equals("proxy.local"));
    EXPECT_EQ(m_changed.size(), 1u);

    // With an engine, switching to SOCKS5 alone reaches it too.
    m_sheet.user = [](CPreferences& sheet) {
        sheet.Proxy().GetControls().bSock5 = false;
        return true;
    };
    RecordingEngine engine;
    CPreferences().Show(&m_sheet, &m_router, &engine, CPreferences::kStartGeneral);
    // Only bSock5 differs from what the first Show stored; the engine call still carries the
    // stored host, with port 0 because no port was ever entered.
    EXPECT_EQ(engine.Texts().back(), "proxy proxy.local:0 socks5=0 /");
}

TEST_F(CPreferencesTest, CancelKeepsEveryEditOutOfThePreferencesAndTheCredentialFile)
{
    Config().GetCredentials().SetSiteCredential("http://a.example/", "alice", "old-a");
    Config().GetCredentials().SetSiteCredential("http://b.example/", "bob", "old-b");
    const CGeneralSettings general = Config().GetGeneralSettings();
    // Edits to the credentials, the e-mail address and the refresh rate, then false for Cancel.
    m_sheet.user = [](CPreferences& sheet) {
        PrefFramePersonal& personal = sheet.Personal();
        personal.SelectSite(0);
        EXPECT_TRUE(personal.DeleteSelectedSite());
        personal.SelectSite(0);
        personal.GetControls().password = "new-b";
        personal.GetControls().retype = "new-b";
        personal.RetypeFieldLeft();
        personal.GetControls().personal.strEmailAdress = "me@example.org";
        sheet.General().GetControls().refreshText = "77";
        return false;
    };
    RecordingEngine engine;
    // Opened on the Personal page, at its index for a sheet with an engine.
    CPreferences().Show(&m_sheet, &m_router, &engine, CPreferences::kStartPersonalWithEngine);

    // Cancel reaches neither the engine nor the frame, and the settings read back unchanged.
    EXPECT_TRUE(engine.calls.empty());
    EXPECT_TRUE(m_changed.empty());
    EXPECT_EQ(Config().GetGeneralSettings().nRefreshRate, general.nRefreshRate);
    EXPECT_TRUE(Config().GetPersonalSettings().strEmailAdress.IsEmpty());
    DeleteConfig(); // writes auth.xml and config.xml
    // The file holds passwords base64-encoded, so the checks look for the encoded forms.
    const std::string auth = ReadFileText(DataFile("auth.xml"));
    EXPECT_NE(auth.find("http://a.example/"), std::string::npos) << auth;
    EXPECT_NE(auth.find("b2xkLWI="), std::string::npos) << "old-b, base64 as the file holds it";
    EXPECT_EQ(auth.find("bmV3LWI="), std::string::npos) << "new-b never reached the file";
}

TEST_F(CPreferencesTest, OkPutsThePasswordManagersChangesIntoTheCredentialStoreOnly)
{
    CSiteCredentialList& credentials = Config().GetCredentials();
    credentials.SetSiteCredential("http://a.example/", "alice", "old-a");
    credentials.SetSiteCredential("http://b.example/", "bob", "old-b");
    credentials.SetSiteCredential("http://c.example/", "carol", "old-c");
    m_sheet.user = [&credentials](CPreferences& sheet) {
        PrefFramePersonal& personal = sheet.Personal();
        EXPECT_EQ(personal.GetSites().size(), 3u);
        personal.SelectSite(0);
        EXPECT_TRUE(personal.DeleteSelectedSite());
        EXPECT_EQ(personal.GetSelectedSite(), 0) << "the next site takes the deleted one's row";
        EXPECT_TRUE(personal.GetControls().login.Equals("bob"));
        EXPECT_TRUE(personal.GetControls().retype.Equals("old-b"));
        personal.GetControls().password = "new-b";
        personal.GetControls().retype = "typo";
        personal.RetypeFieldLeft();
        EXPECT_TRUE(personal.GetControls().password.Equals("old-b"))
            << "a mismatch shows the stored password again";
        personal.GetControls().password = "new-b";
        personal.GetControls().retype = "new-b";
        personal.RetypeFieldLeft();
        personal.SelectSite(1); // carol
        personal.GetControls().login = "caroline";
        // Leaving the login field takes the new name into the page's copy of the site.
        personal.LoginFieldLeft();
        // Meanwhile a log-in stores a new site: it is not the sheet's to remove.
        credentials.SetSiteCredential("http://d.example/", "dave", "pw-d");
        EXPECT_TRUE(credentials.Contains("http://a.example/")) << "nothing changes before OK";
        return true;
    };
    CPreferences().Show(&m_sheet, &m_router, nullptr, CPreferences::kStartGeneral);

    CUtf8String user;
    CUtf8String password;
    // Traced: a is deleted, b has its new password, c is renamed and keeps its password, and d,
    // added while the sheet was up, is still there, so OK applies the page's changes to the store
    // instead of replacing the store with the page's list.
    EXPECT_FALSE(credentials.Contains("http://a.example/"));
    ASSERT_TRUE(credentials.FindSiteCredential("http://b.example/", user, password));
    EXPECT_TRUE(user.Equals("bob") && password.Equals("new-b"));
    ASSERT_TRUE(credentials.FindSiteCredential("http://c.example/", user, password));
    EXPECT_TRUE(user.Equals("caroline") && password.Equals("old-c"));
    EXPECT_TRUE(credentials.Contains("http://d.example/"));

    DeleteConfig();
    const std::string auth = ReadFileText(DataFile("auth.xml"));
    EXPECT_NE(auth.find("bmV3LWI="), std::string::npos) << "new-b, base64 as the file holds it";
    EXPECT_EQ(auth.find("new-b"), std::string::npos) << "never in plain text";
    // The credential file is readable and writable by its owner alone: permission bits 0600.
    struct stat info = {};
    ASSERT_EQ(stat(DataFile("auth.xml").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(CPreferencesTest, AValueAPageCannotTakeNamesItsFieldAndNothingIsWritten)
{
    struct Case
    {
        const char* name;
        std::function<void(CPreferences&)> edit;
        const char* page; // null: accepted
        unsigned control;
        const char* why;
    };
    // purgeDays, refresh and ports build the edits for the table; purge days are checked only
    // while purging by age is turned on.
    const auto purgeDays = [](const char* text) {
        return [text](CPreferences& s) {
            s.General().GetControls().purgeOlder = true;
            s.General().GetControls().purgeDaysText = text;
        };
    };
    const auto refresh = [](const char* text, IntervalUnit unit) {
        return [text, unit](CPreferences& s) {
            s.General().GetControls().refreshText = text;
            s.General().GetControls().refreshUnit = unit;
        };
    };
    const auto ports = [](const char* from, const char* to) {
        return [from, to](CPreferences& s) { s.Torrent()->SetPortTexts(from, to); };
    };
    const char* const refreshMinutes = "Refresh Rate: please enter a whole number from 1 to 10080.";
    const char* const refreshHours = "Refresh Rate: please enter a whole number from 1 to 168.";
    const char* const days = "Purge age in days: please enter a whole number from 1 to 3650.";
    const char* const freeSpace = "Minimum free space in MB: please enter a whole number from 0 to 1048576.";
    const char* const proxyPort = "Proxy port: please enter a whole number from 1 to 65535.";
    const char* const portFrom = "Listen port from: please enter a whole number from 1 to 65535.";
    // The limits depend on the unit and on other fields: refresh runs from 1 to 10080 in minutes
    // but from 1 to 168 in hours, so 168 hours passes and 169 fails; the listen port "to" starts
    // at the "from" value, 6889 in the backwards case, and a "from" out of range is the one named.
    // An empty proxy port, zero free space and blanks around a number all pass.
    const Case cases[] = {
        {"refresh rate not a number", refresh("abc", IntervalUnit::Minutes), "General",
         PrefFrameGeneral::kRefreshEdit, refreshMinutes},
        {"refresh rate beyond 32 bits in hours", refresh("50000000", IntervalUnit::Hours), "General",
         PrefFrameGeneral::kRefreshEdit, refreshHours},
        {"refresh rate of two billion minutes", refresh("2000000000", IntervalUnit::Minutes), "General",
         PrefFrameGeneral::kRefreshEdit, refreshMinutes},
        {"refresh rate longer than a number holds", refresh("99999999999999999999", IntervalUnit::Minutes),
         "General", PrefFrameGeneral::kRefreshEdit, refreshMinutes},
        {"refresh rate negative", refresh("-5", IntervalUnit::Minutes), "General",
         PrefFrameGeneral::kRefreshEdit, refreshMinutes},
        {"refresh rate of no minutes", refresh("0", IntervalUnit::Minutes), "General",
         PrefFrameGeneral::kRefreshEdit, refreshMinutes},
        {"refresh rate a week in hours", refresh("168", IntervalUnit::Hours), nullptr, 0, nullptr},
        {"refresh rate past a week in hours", refresh("169", IntervalUnit::Hours), "General",
         PrefFrameGeneral::kRefreshEdit, refreshHours},
        {"purge days not a number", purgeDays("7d"), "General", PrefFrameGeneral::kPurgeDays, days},
        {"purge days negative", purgeDays("-3"), "General", PrefFrameGeneral::kPurgeDays, days},
        {"purge days none", purgeDays("0"), "General", PrefFrameGeneral::kPurgeDays, days},
        {"purge days past ten years", purgeDays("3651"), "General", PrefFrameGeneral::kPurgeDays, days},
        {"purge days unused while purging by age is off",
         [](CPreferences& s) {
             s.General().GetControls().purgeOlder = false;
             s.General().GetControls().purgeDaysText = "-3";
         },
         nullptr, 0, nullptr},
        {"free space with a unit",
         [](CPreferences& s) { s.Download().GetControls().freeSpaceText = "200MB"; }, "Download",
         PrefFrameDownload::kFreeSpaceEdit, freeSpace},
        {"free space negative", [](CPreferences& s) { s.Download().GetControls().freeSpaceText = "-1"; },
         "Download", PrefFrameDownload::kFreeSpaceEdit, freeSpace},
        {"free space of none", [](CPreferences& s) { s.Download().GetControls().freeSpaceText = "0"; },
         nullptr, 0, nullptr},
        {"proxy port with letters", [](CPreferences& s) { s.Proxy().GetControls().strPort = "80a"; }, "Proxy",
         PrefFrameProxy::kPortEdit, proxyPort},
        {"proxy port past the last", [](CPreferences& s) { s.Proxy().GetControls().strPort = "65536"; },
         "Proxy", PrefFrameProxy::kPortEdit, proxyPort},
        {"proxy port zero", [](CPreferences& s) { s.Proxy().GetControls().strPort = "0"; }, "Proxy",
         PrefFrameProxy::kPortEdit, proxyPort},
        {"proxy port empty", [](CPreferences& s) { s.Proxy().GetControls().strPort = ""; }, nullptr, 0,
         nullptr},
        {"listen port empty", ports("6881", ""), "Bittorrent", PrefFrameTorrent::kPortToEdit,
         "Listen port to: please enter a whole number from 6881 to 65535."},
        {"listen port past the last", ports("70000", "70001"), "Bittorrent", PrefFrameTorrent::kPortFromEdit,
         portFrom},
        {"listen port negative", ports("-1", "6889"), "Bittorrent", PrefFrameTorrent::kPortFromEdit,
         portFrom},
        {"listen ports running backwards", ports("6889", "6881"), "Bittorrent", PrefFrameTorrent::kPortToEdit,
         "Listen port to: please enter a whole number from 6889 to 65535."},
        {"listen ports of one port", ports("65535", "65535"), nullptr, 0, nullptr},
        {"numbers with blanks around",
         [](CPreferences& s) { s.General().GetControls().refreshText = " 15 "; }, nullptr, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        const CGeneralSettings general = Config().GetGeneralSettings();
        // Filled by FindInvalidControl: the page index into the sheet's captions, the control id
        // and the message.
        int page = -1;
        unsigned control = 0;
        CUtf8String why;
        bool found = false;
        m_changed.clear();
        m_sheet.user = [&](CPreferences& sheet) {
            c.edit(sheet);
            found = sheet.FindInvalidControl(page, control, &why);
            // Flipping launch-at-logon marks the General section: had anything been written,
            // bStartupAtLogon would differ afterwards.
            sheet.General().GetControls().launchAtLogon = !general.bStartupAtLogon;
            // A sheet that closed with OK regardless.
            return true;
        };
        RecordingEngine engine;
        CPreferences().Show(&m_sheet, &m_router, &engine, CPreferences::kStartGeneral);
        // An accepted value lets OK write everything, so the frame hears of it once.
        if (c.page == nullptr)
        {
            EXPECT_FALSE(found) << c.name;
            EXPECT_EQ(m_changed.size(), 1u) << c.name;
            continue;
        }
        ASSERT_TRUE(found) << c.name;
        EXPECT_EQ(m_sheet.captions[static_cast<std::size_t>(page)], c.page) << c.name;
        EXPECT_EQ(control, c.control) << c.name;
        EXPECT_STREQ(why.GetString(), c.why) << c.name;
        // For a refused value OK wrote nothing: the marker is unchanged, the engine was not called
        // and the frame heard nothing.
        EXPECT_EQ(Config().GetGeneralSettings().bStartupAtLogon, general.bStartupAtLogon)
            << c.name << ": nothing written";
        EXPECT_TRUE(engine.calls.empty()) << c.name;
        EXPECT_TRUE(m_changed.empty()) << c.name;
    }
}

TEST_F(CPreferencesTest, APodcastFolderThatDoesNotExistIsReportedAndEmptiedAndTheLibraryStays)
{
    // A missing podcast folder is reported by name and cleared in the settings, and the library
    // folder keeps its path.
    const CUtf8String library = Config().GetLibraryFolder().GetPath();
    const std::string missing = m_dir.File("no such folder");
    m_sheet.user = [&missing](CPreferences& sheet) {
        sheet.Podcast().GetControls().strPodcastDirectory = missing.c_str();
        return true;
    };
    CPreferences().Show(&m_sheet, &m_router, nullptr, CPreferences::kStartGeneral);
    ASSERT_EQ(m_messages.Texts().size(), 1u);
    EXPECT_EQ(m_messages.Texts()[0], "The directory " + missing + " does not exist.");
    EXPECT_TRUE(Config().GetPodcastSettings().strPodcastDirectory.IsEmpty());
    EXPECT_TRUE(Config().GetLibraryFolder().GetPath().Equals(library));

    // An existing folder becomes the library folder, the music folder is "My Music" below it and a
    // "My Movie" folder is created there; the message count stays at the one from the first case.
    const std::string podcasts = m_dir.File("Podcasts");
    std::filesystem::create_directories(podcasts);
    m_sheet.user = [&podcasts](CPreferences& sheet) {
        sheet.Podcast().GetControls().strPodcastDirectory = podcasts.c_str();
        return true;
    };
    CPreferences().Show(&m_sheet, &m_router, nullptr, CPreferences::kStartGeneral);
    EXPECT_EQ(m_messages.Texts().size(), 1u);
    EXPECT_TRUE(Config().GetLibraryFolder().GetPath().Equals(podcasts.c_str()));
    EXPECT_TRUE(Config().GetMusicFolder().GetPath().Equals((podcasts + "/My Music").c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(podcasts + "/My Movie"));
}

TEST_F(CPreferencesTest, TheDatabasePageIsNeverWrittenBack)
{
    const CDatabaseSettings before = Config().GetDatabaseSettings();
    m_sheet.user = [](CPreferences& sheet) {
        // Opening the database page and choosing an engine changes nothing that is stored, though
        // OK still sends the change message.
        sheet.Database().Open();
        sheet.Database().SelectEngine(0);
        return true;
    };
    CPreferences().Show(&m_sheet, &m_router, nullptr, CPreferences::kStartGeneral);
    EXPECT_TRUE(Config().GetDatabaseSettings().strDatabase.Equals(before.strDatabase));
    EXPECT_EQ(m_changed.size(), 1u);
}

TEST_F(CPreferencesTest, DeletingASiteChoosesTheNextOrTheNewLastAndNoneWhenNoneIsLeft)
{
    // A PrefFramePersonal over its own credential list, outside any sheet.
    CSiteCredentialList credentials;
    for (const char* site : {"http://a.example/", "http://b.example/", "http://c.example/"})
        credentials.SetSiteCredential(site, "user", "pw");
    PrefFramePersonal personal(CPersonalSettings(), credentials);
    const struct
    {
        int chosen;
        int expected;
        const char* shown;
    } steps[] = {{1, 1, "http://c.example/"}, {1, 0, "http://a.example/"}, {0, -1, nullptr}};
    // Traced over a, b and c: deleting index 1 (b) selects 1, now c; deleting 1 again (c, the
    // last) selects the new last, 0, which is a; deleting 0 leaves none, -1.
    for (const auto& step : steps)
    {
        personal.SelectSite(step.chosen);
        ASSERT_TRUE(personal.DeleteSelectedSite());
        ASSERT_EQ(personal.GetSelectedSite(), step.expected);
        if (step.shown != nullptr)
        {
            EXPECT_STREQ(personal.GetSites()[step.expected].url.GetString(), step.shown);
        }
    }
    EXPECT_TRUE(personal.GetSites().empty());
    // With no site left, deleting reports false.
    EXPECT_FALSE(personal.DeleteSelectedSite());
}
