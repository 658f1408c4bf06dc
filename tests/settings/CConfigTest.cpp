/*
 * Exercises the configuration object end to end. Each test points the documents folder at a
 * temporary directory through an environment variable and constructs a CConfig for a program
 * folder beside it. The tests then check the folders it lays out, the config.xml and auth.xml it
 * reads and writes, and how it treats damaged, odd or missing input. Destroying the object saves
 * it, so most tests reset the pointer and then read the file or construct a second object to see
 * the round trip. The fixture clears the static library player check around each test, so one
 * case's check never leaks into the next.
 */
#include "settings/CConfig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "foundation/xml/CXercesPlatformGuard.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

using quenlark::test::ReadFileText;
using quenlark::test::ScopedEnv;
using quenlark::test::TempDir;
namespace fs = std::filesystem;

namespace
{

std::string PathOf(const CDiskFile& file)
{
    return file.GetPath().GetString();
}

mode_t ModeOf(const std::string& path)
{
    struct stat st = {};
    // Only the permission, setuid, setgid and sticky bits (07777) are kept, so results compare
    // directly to values like 0600. A path that cannot be stat'ed gives 0, which matches no
    // expected mode.
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

std::vector<std::string> NamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ignored;
    // The error_code overload makes a missing or unreadable folder yield an empty list instead of
    // throwing.
    for (const auto& entry : fs::directory_iterator(folder, ignored))
    {
        names.push_back(entry.path().filename().string());
    }
    // The names are sorted so the listing compares to a fixed vector whatever order the directory
    // returns.
    std::sort(names.begin(), names.end());
    return names;
}

// Every field of a record as one text, so that whole records compare in one expectation.
std::string Text(const CWindowSettings& w)
{
    std::ostringstream out;
    out << w.left << ' ' << w.top << ' ' << w.width << ' ' << w.height << ' ' << w.nSortColumn << ' '
        << w.nSortOrder << ' ' << w.nFilterList;
    return out.str();
}

std::string Text(const CGeneralSettings& g)
{
    std::ostringstream out;
    // The four flags are written with no separators between them, so the defaults true, true, true
    // and false read as 1110.
    out << g.nRefreshRate << ' ' << g.nDefaultTimeout << ' ' << g.nPurgeDayToLive << ' ' << g.nStartupMode
        << ' ' << g.bNotifyUponNewArrival << g.bAutoPurge << g.bPurgeItemOldThan << g.bStartupAtLogon;
    return out.str();
}

std::string Text(const CDownloadSettings& d)
{
    std::ostringstream out;
    out << d.bAutoDownload << ' ' << d.nMinFreeSpace << ' ' << d.nMaxScanningThreads << ' '
        << d.nMaxDownloadingThreads << ' ' << d.bIntervalScheduler << ' ' << d.nSchedulerInterval;
    // One flag is appended per timer after the interval, which is why the default text ends in six
    // zeros.
    for (int i = 0; i < CDownloadSettings::kTimerCount; ++i)
    {
        out << ' ' << d.bEnableTimer[i];
    }
    return out.str();
}

std::string Text(const CProxySettings& p)
{
    // Passwords are part of the text, so comparing it also checks that the password read back
    // equals the one set, not its encoded form in the file.
    return std::string(p.strHostname.GetString()) + "|" + p.strPort.GetString() + "|" +
           p.strUsername.GetString() + "|" + p.strPassword.GetString() + "|" + (p.bSock5 ? "socks" : "http");
}

std::string Text(const CPodcastSettings& p)
{
    return std::string(p.strPodcastDirectory.GetString()) + "|" + p.strPostProcessCommand.GetString() + "|" +
           std::to_string(p.nFormatPlayLists) + "|" + (p.bUseExternalPlayer ? "external" : "internal");
}

std::string Text(const CTorrentSettings& t)
{
    std::ostringstream out;
    out << t.nMaxDownloadRateLimit << ' ' << t.nMaxUploadRateLimit << ' ' << t.nMaxConnections << ' '
        << t.nMaxUploadTask << ' ' << t.nListenPortNumber1 << ' ' << t.nListenPortNumber2 << ' ' << t.bUseDHT;
    return out.str();
}

std::string Text(const CPersonalSettings& p)
{
    return std::string(p.strServerSMTP.GetString()) + "|" + p.strEmailAdress.GetString() + "|" +
           p.strEmailName.GetString();
}

std::string Text(const CDatabaseSettings& d)
{
    return std::string(d.strDatabase.GetString()) + "|" + d.strUsername.GetString() + "|" +
           d.strPassword.GetString() + "|" + d.strHostname.GetString() + "|" + std::to_string(d.nPort);
}

std::tm Local(std::time_t when)
{
    std::tm local = {};
    // localtime_r fills a tm owned by the caller, so readers on other threads never share the
    // static buffer that localtime uses.
    localtime_r(&when, &local);
    return local;
}

class CConfigTest : public ::testing::Test
{
protected:
    // The player check is static and outlives any one CConfig, and some tests install lambdas into
    // it, so it is cleared on both sides of each test.
    void SetUp() override { CConfig::SetLibraryPlayerCheck(nullptr); }
    void TearDown() override { CConfig::SetLibraryPlayerCheck(nullptr); }

    std::string Data() const { return m_dir.File("Documents/Quenlark"); }
    std::string DataFile(const std::string& name) const { return Data() + "/" + name; }
    std::string Program() const { return m_dir.File("program"); }
    // Each call builds an independent CConfig. Its constructor lays out and loads the data folder
    // at once, and its destructor saves.
    std::unique_ptr<CConfig> Make() const { return std::make_unique<CConfig>(Program().c_str()); }
    void WriteConfig(const std::string& xml) const { m_dir.Write("Documents/Quenlark/config.xml", xml); }

    // Declared first, so the XML platform is up before any member needs it and is torn down only
    // after the others.
    CXercesPlatformGuard m_guard;
    TempDir m_dir;
    ScopedEnv m_documents{"QUENLARK_DOCUMENTS_DIR", m_dir.File("Documents")};
};

TEST_F(CConfigTest, LaysOutTheDataFolderAndWritesOnlyItsOwnFiles)
{
    auto config = Make();
    // An empty error text means the data folder was laid out and loaded without trouble.
    EXPECT_STREQ("", config->GetErrorText().GetString());
    EXPECT_EQ(Data(), PathOf(config->GetDataFolder()));
    for (const char* folder : {"temp", "icons", "library", "library/My Download", "library/My Music",
                               "library/My Movie", "library/My Archive", "subscription", "cache", "torrent"})
    {
        EXPECT_TRUE(fs::is_directory(DataFile(folder))) << folder;
    }
    EXPECT_EQ(DataFile("library"), PathOf(config->GetDownloadFolder()));
    EXPECT_EQ(DataFile("library"), PathOf(config->GetLibraryFolder()));
    EXPECT_EQ(DataFile("library/My Download"), PathOf(config->GetMyDownloadFolder()));
    EXPECT_EQ(DataFile("library/My Music"), PathOf(config->GetMusicFolder()));
    EXPECT_EQ(DataFile("library/My Movie"), PathOf(config->GetMovieFolder()));
    EXPECT_EQ(DataFile("library/My Archive"), PathOf(config->GetArchiveFolder()));
    EXPECT_EQ(DataFile("subscription/config.xml"), PathOf(config->GetTreeFile()));
    EXPECT_EQ(DataFile("download.log"), PathOf(config->GetDownloadLogPath()));
    // Engines are looked up under the program folder, not the data folder.
    EXPECT_EQ(Program() + "/engines", PathOf(config->GetEnginesFolder()));

    // The accessors make a folder again when it went away meanwhile.
    fs::remove_all(DataFile("library/My Music"));
    fs::remove_all(DataFile("cache"));
    EXPECT_TRUE(config->GetMusicFolder().IsDirectory());
    EXPECT_TRUE(config->GetCacheFolder().IsDirectory());

    // Destroying the object writes config.xml and auth.xml, so the listing below must hold those
    // two and the folders, and nothing else.
    config.reset();
    const std::vector<std::string> expected = {"auth.xml", "cache",        "config.xml", "icons",
                                               "library",  "subscription", "temp",       "torrent"};
    EXPECT_EQ(expected, NamesIn(Data())) << "no temporary file or folder is left behind";
    // Both files must be readable and writable by the owner only; auth.xml holds the site
    // credentials.
    EXPECT_EQ(0600u, ModeOf(DataFile("config.xml")));
    EXPECT_EQ(0600u, ModeOf(DataFile("auth.xml")));
}

TEST_F(CConfigTest, SeedsTheSubscriptionFolderAndLaterOnlyItsTwoFiles)
{
    m_dir.Write("program/subscription/config.xml", "<seed-tree/>");
    m_dir.Write("program/subscription/directory.xml", "<seed-directory/>");
    m_dir.Write("program/subscription/extra.opml", "<opml/>");

    // On the first run the data subscription folder does not exist yet, so every file in the
    // program's subscription folder is copied, the extra .opml included.
    Make().reset();
    EXPECT_EQ("<seed-tree/>", ReadFileText(DataFile("subscription/config.xml")));
    EXPECT_EQ("<seed-directory/>", ReadFileText(DataFile("subscription/directory.xml")));
    EXPECT_EQ("<opml/>", ReadFileText(DataFile("subscription/extra.opml")));

    // An existing subscription folder: the tree file is the user's, only missing files come back.
    m_dir.Write("Documents/Quenlark/subscription/config.xml", "<my-tree/>");
    fs::remove(DataFile("subscription/directory.xml"));
    fs::remove(DataFile("subscription/extra.opml"));
    Make().reset();
    EXPECT_EQ("<my-tree/>", ReadFileText(DataFile("subscription/config.xml")));
    EXPECT_EQ("<seed-directory/>", ReadFileText(DataFile("subscription/directory.xml")));
    // The .opml is not restored, because an existing folder gets back only config.xml and
    // directory.xml.
    EXPECT_FALSE(fs::exists(DataFile("subscription/extra.opml")));
}

TEST_F(CConfigTest, DefaultsWithoutAFileAndHowTheyAreWritten)
{
    const std::time_t before = std::time(nullptr);
    auto config = Make();
    const std::time_t after = std::time(nullptr);

    EXPECT_EQ("0 0 0 0 0 0 0", Text(config->GetWindowSettings()));
    EXPECT_EQ("5 300 7 1 1110", Text(config->GetGeneralSettings()));
    const CDownloadSettings download = config->GetDownloadSettings();
    EXPECT_EQ("0 200 2 2 1 60 0 0 0 0 0 0", Text(download));
    for (int i = 0; i < CDownloadSettings::kTimerCount; ++i)
    {
        // Default timers lie (i + 1) * 7200 seconds after construction, so timer 0 is two hours
        // ahead and timer 5 is twelve. The bounds use times taken before and after construction to
        // allow for the seconds it takes.
        EXPECT_GE(download.timer[i], before + (i + 1) * 7200) << i;
        EXPECT_LE(download.timer[i], after + (i + 1) * 7200) << i;
    }
    EXPECT_EQ("Kestrel||morvak||0", Text(config->GetDatabaseSettings()));
    EXPECT_EQ("||||http", Text(config->GetProxySettings()));
    EXPECT_EQ("||0|internal", Text(config->GetPodcastSettings()));
    EXPECT_EQ("0 56000 20 10 6881 6889 0", Text(config->GetTorrentSettings()));
    EXPECT_EQ("||", Text(config->GetPersonalSettings()));

    config.reset();
    const std::string file = ReadFileText(DataFile("config.xml"));
    // Each expected element lists its attributes in the exact order the file is expected to hold
    // them. The database password appears in its encoded form, not as the text the getter
    // returned, and interval mode writes no timer attributes.
    const char* written[] = {
        "<Preference>",
        R"(<window height="0" left="0" nFilterList="0" nSortColumn="0" nSortOrder="0" top="0" width="0"/>)",
        R"(<general bAutoPurge="true" bNotifyUponNewArrival="true" bPurgeItemOldThan="true" bStartupAtLogon="false" nDefaultTimeout="300" nPurgeDayToLive="7" nRefreshRate="5" nStartupMode="1"/>)",
        R"(<download bAutoDownload="false" bIntervalScheduler="true" nMaxDownloadingThreads="2" nMaxScanningThreads="2" nMinFreeSpace="200" nSchedulerInterval="60"/>)",
        R"(<database nPort="0" strDatabase="Kestrel" strHostname="" strPassword="bW9ydmFr" strUsername=""/>)",
        R"(<proxy bSock5="false" strHostname="" strPassword="" strPort="" strUsername=""/>)",
        R"(<podcast bUseExternalPlayer="false" nFormatPlayLists="0" strPodcastDirectory="" strPostProcessCommand=""/>)",
        R"(<torrent bUseDHT="false" nListenPortNumber1="6881" nListenPortNumber2="6889" nMaxConnections="20" nMaxDownloadRateLimit="0" nMaxUploadRateLimit="56000" nMaxUploadTask="10"/>)",
        R"(<personal strEmailAdress="" strEmailName="" strServerSMTP=""/>)",
    };
    // Elements are searched for in order, each search starting at the previous match. A missing
    // element leaves the position unchanged, so the elements after it are still checked.
    std::size_t position = 0;
    for (const char* element : written)
    {
        const std::size_t found = file.find(element, position);
        EXPECT_NE(std::string::npos, found) << element << "\nin order, in:\n" << file;
        position = found == std::string::npos ? position : found;
    }
}

TEST_F(CConfigTest, EveryKeyRoundTripsWithPasswordsBase64OnlyInTheFile)
{
    CWindowSettings window;
    window = {10, -20, 800, 600, 3, -1, 2};
    CGeneralSettings general;
    general = {15, 120, 30, 2, false, false, false, true};
    CDatabaseSettings database;
    database.strDatabase = "Other";
    database.strUsername = "dbuser";
    // The non-ASCII password, the quotes, the ampersand and the angle brackets below exercise
    // UTF-8 handling and XML escaping in both directions.
    database.strPassword = "db sécret";
    database.strHostname = "db.example";
    database.nPort = 5432;
    CProxySettings proxy;
    proxy.strHostname = "proxy.example";
    proxy.strPort = "3128";
    proxy.strUsername = "puser";
    proxy.strPassword = "proxy \"pass\" & <more>";
    proxy.bSock5 = true;
    CPodcastSettings podcast;
    podcast.strPodcastDirectory = "/no/such/podcast folder";
    podcast.strPostProcessCommand = "touch \"%s\"";
    podcast.nFormatPlayLists = 1;
    podcast.bUseExternalPlayer = true;
    // The aggregate fields run in the order the Text helper prints them: the two rate limits,
    // connections, upload tasks, both listen ports and DHT.
    CTorrentSettings torrent{1000, 2000, 30, 4, 7000, 7010, true};
    CPersonalSettings personal;
    personal.strServerSMTP = "smtp.example";
    personal.strEmailAdress = "me@example.org";
    personal.strEmailName = "Zoë Q.";
    // Cleared settings leave every timer disabled, and interval mode writes none, as the check on
    // the file below expects.
    CDownloadSettings download(CDownloadSettings::Init::Cleared);
    download.bAutoDownload = true;
    download.nMinFreeSpace = 500;
    download.nMaxScanningThreads = 3;
    download.nMaxDownloadingThreads = 4;
    download.bIntervalScheduler = true;
    download.nSchedulerInterval = 90;

    auto config = Make();
    config->SetWindowSettings(window);
    config->SetGeneralSettings(general);
    config->SetDatabaseSettings(database);
    config->SetProxySettings(proxy);
    config->SetPodcastSettings(podcast);
    config->SetTorrentSettings(torrent);
    config->SetPersonalSettings(personal);
    config->SetDownloadSettings(download);
    config.reset();

    const std::string file = ReadFileText(DataFile("config.xml"));
    // Only the encoded form of the UTF-8 database password may appear in the file, and the plain
    // text must appear nowhere.
    EXPECT_NE(std::string::npos, file.find("strPassword=\"ZGBds7JgB9RfjT==\"")) << file;
    EXPECT_EQ(std::string::npos, file.find("sécret"));
    EXPECT_EQ(std::string::npos, file.find("timer")) << "interval mode writes no timers";

    config = Make();
    EXPECT_EQ(Text(window), Text(config->GetWindowSettings()));
    CWindowRect rect;
    // GetWindowRect is derived from the same stored window record and carries its left, top, width
    // and height.
    config->GetWindowRect(rect);
    EXPECT_EQ("10 -20 800 600", std::to_string(rect.left) + " " + std::to_string(rect.top) + " " +
                                    std::to_string(rect.width) + " " + std::to_string(rect.height));
    EXPECT_EQ(Text(general), Text(config->GetGeneralSettings()));
    EXPECT_EQ(Text(database), Text(config->GetDatabaseSettings()));
    EXPECT_EQ(Text(proxy), Text(config->GetProxySettings()));
    EXPECT_EQ(Text(podcast), Text(config->GetPodcastSettings()));
    EXPECT_EQ(Text(torrent), Text(config->GetTorrentSettings()));
    EXPECT_EQ(Text(personal), Text(config->GetPersonalSettings()));
    EXPECT_EQ(Text(download), Text(config->GetDownloadSettings()));
}

TEST_F(CConfigTest, AControlCharacterInOneTextDoesNotStopTheSave)
{
    auto config = Make();
    CPersonalSettings personal;
    // The \x01 and \x1b bytes are control characters that XML 1.0 cannot hold. The save drops them
    // and keeps the rest, so the name reads back with both removed.
    personal.strEmailName = "Ann\x01 Lee\x1b";
    config->SetPersonalSettings(personal);
    CGeneralSettings general;
    general.nRefreshRate = 9;
    config->SetGeneralSettings(general);
    // The save must still succeed, and the record changed alongside it in the same session must
    // survive.
    ASSERT_TRUE(config->Save()) << config->GetErrorText().GetString();
    config.reset();

    config = Make();
    EXPECT_STREQ("Ann Lee", config->GetPersonalSettings().strEmailName.GetString());
    EXPECT_EQ(9, config->GetGeneralSettings().nRefreshRate);
}

TEST_F(CConfigTest, TimerModeKeepsEnabledTimesOfDayAndNoInterval)
{
    auto config = Make();
    CDownloadSettings download = config->GetDownloadSettings();
    download.bIntervalScheduler = false;
    download.nSchedulerInterval = 45; // not written in timer mode
    // Only indices 0, 2 and 5 are used; the values at the other positions are never read.
    const int hours[] = {9, 0, 23, 0, 0, 7};
    const int minutes[] = {5, 0, 59, 0, 0, 30};
    for (int i : {0, 2, 5})
    {
        download.bEnableTimer[i] = true;
        // The default timer's date and seconds are kept and only the hour and minute are replaced.
        // An isdst of -1 lets mktime choose daylight saving for the new time.
        std::tm local = Local(download.timer[i]);
        local.tm_hour = hours[i];
        local.tm_min = minutes[i];
        local.tm_isdst = -1;
        download.timer[i] = std::mktime(&local);
    }
    config->SetDownloadSettings(download);
    config.reset();

    const std::string file = ReadFileText(DataFile("config.xml"));
    EXPECT_EQ(std::string::npos, file.find("nSchedulerInterval")) << file;
    // Enabled timers are written one-based as timerN, with hour and minute each padded with a
    // space to two characters, so index 0 at 9:05 becomes " 9: 5".
    EXPECT_NE(std::string::npos, file.find(R"(timer1=" 9: 5")")) << file;
    EXPECT_NE(std::string::npos, file.find(R"(timer3="23:59")")) << file;
    EXPECT_EQ(std::string::npos, file.find("timer2=")) << "a disabled timer keeps no time";

    const std::time_t before = std::time(nullptr);
    config = Make();
    const CDownloadSettings reread = config->GetDownloadSettings();
    EXPECT_FALSE(reread.bIntervalScheduler);
    // Back in timer mode the interval reads as its default of 60, since none was written.
    EXPECT_EQ(60, reread.nSchedulerInterval);
    for (int i = 0; i < CDownloadSettings::kTimerCount; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(download.bEnableTimer[i], reread.bEnableTimer[i]);
        if (download.bEnableTimer[i])
        {
            EXPECT_EQ(hours[i], Local(reread.timer[i]).tm_hour);
            EXPECT_EQ(minutes[i], Local(reread.timer[i]).tm_min);
        }
        else
        {
            // Disabled timers fall back to their defaults, (i + 1) times two hours after the load.
            EXPECT_GE(reread.timer[i], before + (i + 1) * 7200);
        }
    }
}

TEST_F(CConfigTest, TimerTextsThatAreNotATimeOfDayKeepTheDefault)
{
    const struct
    {
        const char* text;
        bool enabled;
        int hour; // -1: the default stays
        int minute;
    } cases[] = {
        {" 9: 5", true, 9, 5},   {"9:05", true, 9, 5},     {"23:59", true, 23, 59}, {"0:0", true, 0, 0},
        {"9", true, -1, 0},      {"9:05:00", true, -1, 0}, {"24:00", true, -1, 0},  {"12:60", true, -1, 0},
        {"-1:-1", true, -1, 0},  {"a:b", true, -1, 0},     {"", true, -1, 0},       {"9:05", false, -1, 0},
        {"1 2:30", true, -1, 0},
    };
    // Accepted texts are an hour from 0 to 23 and a minute from 0 to 59 joined by one colon, with
    // each field possibly space-padded as the writer pads it. Rejected are a lone hour, a seconds
    // part, 24 or 60, negatives, letters, empty text, a space inside a field as in "1 2:30", and
    // any time on a disabled timer.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string("\"") + c.text + "\" enabled " + (c.enabled ? "yes" : "no"));
        // Only the third timer is written. Its default lies 3 * 7200 = 21600 seconds after the
        // load, and the checks below bound it by that.
        WriteConfig(std::string(R"(<Preference><download bIntervalScheduler="false" bEnableTimer3=")") +
                    (c.enabled ? "true" : "false") + R"(" timer3=")" + c.text + R"("/></Preference>)");
        const std::time_t before = std::time(nullptr);
        auto config = Make();
        const std::time_t after = std::time(nullptr);
        const std::time_t timer = config->GetDownloadSettings().timer[2];
        if (c.hour < 0)
        {
            EXPECT_GE(timer, before + 21600);
            EXPECT_LE(timer, after + 21600);
        }
        else
        {
            // Same local day and seconds as the default, at the stored hour and minute.
            const std::tm got = Local(timer);
            // The default for this timer at load time gives the reference day. A parsed time must
            // keep that day and its seconds.
            const std::tm day = Local(before + 21600);
            EXPECT_EQ(c.hour, got.tm_hour);
            EXPECT_EQ(c.minute, got.tm_min);
            EXPECT_EQ(day.tm_mday, got.tm_mday);
            EXPECT_EQ(day.tm_sec, got.tm_sec);
        }
    }
}

TEST_F(CConfigTest, AttributeTextsReadAsTheFileFormatSays)
{
    WriteConfig(R"(<?xml version="1.0"?>
<Preference>
  <window left="-2147483649" top="99999999999" width=" 640px" height="x480" nSortColumn="+2" nSortOrder="-1"/>
  <general bAutoPurge="TRUE" bNotifyUponNewArrival="1" bPurgeItemOldThan="true" bStartupAtLogon=" true"
           nRefreshRate="15min" nDefaultTimeout="abc" nPurgeDayToLive="-7"/>
  <old><personal strEmailName="first"/></old>
  <personal strEmailName="second"/>
</Preference>
)");
    auto config = Make();
    // Out of range numbers saturate; a missing attribute is 0, false or empty, not the default.
    EXPECT_EQ("-2147483648 2147483647 640 0 2 -1 0", Text(config->GetWindowSettings()));
    // "15min" gives 15, "abc" gives 0 and "-7" stays -7, and the missing nStartupMode is 0. Only
    // the exact text "true" sets a flag, so "TRUE", "1" and " true" read false, which gives 0010.
    EXPECT_EQ("15 0 -7 0 0010", Text(config->GetGeneralSettings()));
    // The personal element nested inside old comes first in document order, so it wins over the
    // top-level one.
    EXPECT_EQ("||first", Text(config->GetPersonalSettings())) << "the first element of a name anywhere";
    // Sections that are absent keep their defaults.
    EXPECT_EQ("0 56000 20 10 6881 6889 0", Text(config->GetTorrentSettings()));
    EXPECT_EQ("Kestrel||morvak||0", Text(config->GetDatabaseSettings()));
}

TEST_F(CConfigTest, AnUnreadableFileKeepsTheDefaultsAndIsKeptAside)
{
    // These 3000 nested elements are expected to be refused as unreadable, just like the malformed
    // texts.
    std::string nested = "<Preference>";
    for (int i = 0; i < 3000; ++i)
    {
        nested += "<a>";
    }
    for (int i = 0; i < 3000; ++i)
    {
        nested += "</a>";
    }
    nested += "</Preference>";
    const struct
    {
        const char* name;
        std::string content;
    } cases[] = {
        {"empty", ""},
        {"not xml", "nRefreshRate=15"},
        {"cut in the root tag", "<Preferen"},
        {"binary", std::string("\x00\x01\xff\xfe<\x00", 6)},
        {"too deep", nested},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Removing the earlier copy on each pass makes sure the kept-aside file checked below
        // comes from this case.
        fs::remove(DataFile("config.xml.broken"));
        WriteConfig(c.content);
        auto config = Make();
        EXPECT_EQ("5 300 7 1 1110", Text(config->GetGeneralSettings()));
        EXPECT_NE(std::string::npos, config->GetErrorText().Find("could not be read"));
        CGeneralSettings general = config->GetGeneralSettings();
        general.nRefreshRate = 11;
        // A changed value makes the reset save. After it, the unreadable text must be found in
        // config.xml.broken and the new value in config.xml.
        config->SetGeneralSettings(general);
        config.reset();

        EXPECT_EQ(c.content, ReadFileText(DataFile("config.xml.broken"))) << "the user's file is not lost";
        EXPECT_EQ(11, Make()->GetGeneralSettings().nRefreshRate) << "the new file is written";
    }
}

TEST_F(CConfigTest, UnreadableCredentialsAreKeptAsideNotEmptied)
{
    // The text is cut off inside its root tag, so no credential loads.
    m_dir.Write("Documents/Quenlark/auth.xml", "<Auth");
    auto config = Make();
    EXPECT_EQ(0u, config->GetCredentials().GetCount());
    // Adding an entry makes the reset save auth.xml. After that the broken text must sit in
    // auth.xml.broken and the new entry must read back.
    config->GetCredentials().AddSiteCredential("http://b/", "bob", "pw");
    config.reset();
    EXPECT_EQ("<Auth", ReadFileText(DataFile("auth.xml.broken")));
    config = Make();
    CUtf8String user;
    CUtf8String auth;
    EXPECT_TRUE(config->GetCredentials().FindSiteCredential("http://b/", user, auth));
    EXPECT_STREQ("pw", auth.GetString());
}

TEST_F(CConfigTest, ADamagedTailIsReadUpToTheDamageAndTheFileKeptAside)
{
    // Well-formed up to a broken element: what comes before is used, and the whole file is kept
    // aside before the next save so that nothing behind the damage is lost.
    const std::string config = "<Preference><general nRefreshRate=\"12\"/><download <<</Preference>";
    WriteConfig(config);
    // The first entry is complete and the second is cut off at its url, so only the first
    // credential is expected to load.
    const std::string auth = "<Auth><entry url=\"http://a/\" user=\"al\" auth=\"cHc=\"/><entry url=</Auth>";
    m_dir.Write("Documents/Quenlark/auth.xml", auth);
    auto loaded = Make();
    EXPECT_EQ(12, loaded->GetGeneralSettings().nRefreshRate);
    CUtf8String user;
    CUtf8String password;
    EXPECT_TRUE(loaded->GetCredentials().FindSiteCredential("http://a/", user, password));
    EXPECT_STREQ("pw", password.GetString());
    loaded.reset();
    EXPECT_EQ(config, ReadFileText(DataFile("config.xml.broken")));
    EXPECT_EQ(auth, ReadFileText(DataFile("auth.xml.broken")));
}

TEST_F(CConfigTest, LibraryPlayerKindFallsBackWhenThePlayerIsUnavailable)
{
    const struct
    {
        const char* name;
        CConfig::PlayerCheck check;
        int stored;
        int loaded;
    } cases[] = {
        {"no check installed", nullptr, 2, 1},
        {"player unavailable", [] { return false; }, 2, 1},
        {"player available", [] { return true; }, 2, 2},
        {"other kinds stay", nullptr, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The check is static and is applied while Make loads, so it has to be installed first.
        CConfig::SetLibraryPlayerCheck(c.check);
        WriteConfig("<Preference><podcast nFormatPlayLists=\"" + std::to_string(c.stored) +
                    "\"/></Preference>");
        auto config = Make();
        // Kind 2 survives only when a check exists and reports the player available; otherwise it
        // drops to 1. Kind 0 stays 0 even with no check installed.
        EXPECT_EQ(c.loaded, config->GetPodcastSettings().nFormatPlayLists);
        config.reset();
        // The next save writes the loaded kind, not the stored one.
        EXPECT_NE(std::string::npos, ReadFileText(DataFile("config.xml"))
                                         .find("nFormatPlayLists=\"" + std::to_string(c.loaded) + "\""));
    }
}

TEST_F(CConfigTest, AnExistingPodcastFolderBecomesTheLibrary)
{
    const std::string podcasts = m_dir.File("podcasts");
    // A file where "My Music" would go: that folder falls back to the library itself.
    m_dir.Write("podcasts/My Music", "not a folder");
    WriteConfig("<Preference><podcast strPodcastDirectory=\"" + podcasts + "\"/></Preference>");
    auto config = Make();
    // A podcast directory that exists becomes the library root, and My Download and My Movie are
    // created under it.
    EXPECT_EQ(podcasts, PathOf(config->GetLibraryFolder()));
    EXPECT_EQ(podcasts + "/My Download", PathOf(config->GetMyDownloadFolder()));
    EXPECT_EQ(podcasts, PathOf(config->GetMusicFolder()));
    EXPECT_EQ(podcasts + "/My Movie", PathOf(config->GetMovieFolder()));
    EXPECT_TRUE(fs::is_directory(podcasts + "/My Download"));
    // Laid out at construction and not moved.
    EXPECT_EQ(DataFile("library"), PathOf(config->GetDownloadFolder()));
    EXPECT_EQ(DataFile("library/My Archive"), PathOf(config->GetArchiveFolder()));

    // A folder that does not exist leaves the library where it was, and the text as it was.
    WriteConfig("<Preference><podcast strPodcastDirectory=\"/no/such/folder\"/></Preference>");
    config = Make();
    EXPECT_EQ(DataFile("library"), PathOf(config->GetLibraryFolder()));
    EXPECT_EQ(DataFile("library/My Music"), PathOf(config->GetMusicFolder()));
    EXPECT_STREQ("/no/such/folder", config->GetPodcastSettings().strPodcastDirectory.GetString());

    // The preferences switch the library and re-derive the folders below it.
    config->SetLibraryFolder(podcasts.c_str());
    // SetupMovieFolder re-derives only the movie folder, and music keeps its earlier path until
    // its own setup runs.
    config->SetupMovieFolder();
    EXPECT_EQ(podcasts + "/My Movie", PathOf(config->GetMovieFolder()));
    EXPECT_EQ(DataFile("library/My Music"), PathOf(config->GetMusicFolder())) << "not re-derived yet";
}

TEST_F(CConfigTest, WithoutAUsableDocumentsFolderNothingIsWrittenAnywhere)
{
    m_dir.Write("a-file", "x");
    m_dir.Write("docs/Quenlark", "a file where the data folder would go");
    // The four values that cannot be used are a plain file, a path under /proc that cannot be
    // created, a folder whose Quenlark entry is a file, and a relative path.
    const std::string cases[] = {m_dir.File("a-file"), "/proc/quenlark-cannot-exist/Documents",
                                 m_dir.File("docs"), "relative/Documents"};
    // Run in the temporary folder, so that a stray relative write would show up there.
    const std::string work = m_dir.File("work");
    fs::create_directories(work);
    const std::string previous = fs::current_path().string();
    fs::current_path(work);
    for (const std::string& documents : cases)
    {
        SCOPED_TRACE(documents);
        ScopedEnv env("QUENLARK_DOCUMENTS_DIR", documents);
        auto config = Make();
        // Without a data folder every folder path is empty and the defaults still load, but both
        // saves report failure with an error text.
        EXPECT_TRUE(config->GetDataFolder().GetPath().IsEmpty());
        EXPECT_TRUE(config->GetMusicFolder().GetPath().IsEmpty());
        EXPECT_FALSE(config->GetErrorText().IsEmpty());
        EXPECT_EQ(5, config->GetGeneralSettings().nRefreshRate);
        EXPECT_FALSE(config->Save());
        EXPECT_FALSE(config->SaveCredentials());
        config.reset();
        // The work folder is the current directory, so an empty listing shows that nothing was
        // written relative to it.
        EXPECT_TRUE(NamesIn(work).empty());
    }
    fs::current_path(previous);
    EXPECT_FALSE(fs::exists(m_dir.File("relative")));
    // The file standing where the data folder would go must be left untouched.
    EXPECT_EQ("a file where the data folder would go", ReadFileText(m_dir.File("docs/Quenlark")));
}

TEST_F(CConfigTest, AFailedSaveKeepsTheOldFileAndSaysWhy)
{
    auto config = Make();
    CGeneralSettings general = config->GetGeneralSettings();
    general.nRefreshRate = 21;
    config->SetGeneralSettings(general);
    ASSERT_TRUE(config->Save());
    const std::string saved = ReadFileText(DataFile("config.xml"));

    // The data folder becomes unusable: the folder is moved away and a file takes its place.
    const std::string moved = m_dir.File("moved");
    // Renaming moves the previously saved file along with the folder, so it can be compared after
    // the failed save.
    fs::rename(Data(), moved);
    m_dir.Write("Documents/Quenlark", "in the way");
    general.nRefreshRate = 22;
    config->SetGeneralSettings(general);
    EXPECT_FALSE(config->Save());
    // The failed save must name config.xml in its error text and leave the earlier save intact in
    // the moved folder.
    EXPECT_NE(std::string::npos, config->GetErrorText().Find("config.xml"));
    EXPECT_EQ(saved, ReadFileText(moved + "/config.xml"));

    fs::remove(Data());
    // Once the folder is back, the same object saves again with the 22 it still holds.
    fs::rename(moved, Data());
    EXPECT_TRUE(config->Save());
    config.reset();
    EXPECT_EQ(22, Make()->GetGeneralSettings().nRefreshRate);
}

TEST_F(CConfigTest, GetConfigMakesOneObjectAcrossThreads)
{
    std::vector<CConfig*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
    {
        // Eight threads race on the first GetConfig, and every one of them must receive the same
        // pointer.
        threads.emplace_back([&seen, i] { seen[i] = GetConfig(); });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    ASSERT_NE(nullptr, seen[0]);
    for (CConfig* config : seen)
    {
        EXPECT_EQ(seen[0], config);
    }
    EXPECT_EQ(Data(), PathOf(GetConfig()->GetDataFolder()));

    CGeneralSettings general = GetConfig()->GetGeneralSettings();
    general.nRefreshRate = 42;
    GetConfig()->SetGeneralSettings(general);
    // DeleteConfig saves the singleton as it goes, so the 42 reaches the file, and the next
    // GetConfig builds a new object that reads it back.
    DeleteConfig();
    DeleteConfig(); // a second call has nothing to do
    EXPECT_NE(std::string::npos, ReadFileText(DataFile("config.xml")).find("nRefreshRate=\"42\""));
    EXPECT_EQ(42, GetConfig()->GetGeneralSettings().nRefreshRate);
    // No singleton is left behind for later tests.
    DeleteConfig();
}

TEST_F(CConfigTest, SettingsAndFoldersCanChangeWhileOtherThreadsReadThem)
{
    auto config = Make();
    const std::string other = m_dir.File("other library");
    fs::create_directories(other);
    std::atomic<bool> done{false};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t)
    {
        // Readers copy whole records while the writer replaces them. Every hostname seen must be
        // empty or fully prefixed, never a mix, and the music folder path is never empty.
        readers.emplace_back([&] {
            while (!done.load())
            {
                const CDiskFile music = config->GetMusicFolder();
                const CProxySettings proxy = config->GetProxySettings();
                EXPECT_TRUE(proxy.strHostname.IsEmpty() || proxy.strHostname.StartsWith("proxy-"));
                EXPECT_FALSE(music.GetPath().IsEmpty());
            }
        });
    }
    for (int i = 0; i < 200; ++i)
    {
        // The library alternates between two existing folders and the music folder is re-derived
        // each time, so readers see it change under them.
        config->SetLibraryFolder(i % 2 == 0 ? other.c_str() : DataFile("library").c_str());
        config->SetupMusicFolder();
        CProxySettings proxy;
        proxy.strHostname = ("proxy-" + std::string(i % 50, 'x')).c_str();
        config->SetProxySettings(proxy);
    }
    // Readers stop only after all 200 writes and are joined before config goes out of scope.
    done = true;
    for (std::thread& reader : readers)
    {
        reader.join();
    }
}

} // namespace
