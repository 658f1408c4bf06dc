// The download windows in the real program, driven through its test script hook: the Download
// Manager (command 159) shows the queue the program loaded and its start-up download run, with the
// bar of the transfer in progress on the screen; its BitTorrent button opens the BitTorrent window;
// a .torrent named on the command line is added and shown there.

#include "foundation/messaging/FrameMessages.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/JsonValue.h"
#include "tests/support/ListDatabaseFixture.h"
#include "tests/support/LoopbackBind.h"
#include "tests/support/ProgramUnderTest.h"
#include "tests/support/ResponseGate.h"
#include "tests/support/torrent/TorrentTestFiles.h"
#include "tests/support/wx/WxTestSupport.h"

#include <gtest/gtest.h>

#include <wx/image.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace quenlark::test;

namespace
{

// 2 MiB, so the first half let through before the gate is 1,048,576 bytes and the bar stops near
// 50.
constexpr std::size_t kEpisodeBytes = 2 * 1024 * 1024;

// A loose test for a pixel of the blue progress bar: (40, 100, 200) passes all three checks, while
// a grey (180, 180, 180) fails r < 120.
bool IsBlue(unsigned char r, unsigned char g, unsigned char b)
{
    return b > 150 && r < 120 && b > g + 40;
}

class DownloadWindowsEndToEndTest : public ListDatabaseTest
{
protected:
    // Everything here is written before the program starts; the base SetUp runs first because it
    // provides GetConfig and the data folder.
    void SetUp() override
    {
        ListDatabaseTest::SetUp();
        // The second half of the episode waits for the test.
        m_server.Get("/episode.mp3",
                     m_secondHalf.HoldingAfter(kEpisodeBytes / 2, kEpisodeBytes, "audio/mpeg"));
        CDownloadSettings download = GetConfig()->GetDownloadSettings();
        // A minimum of 0 keeps the free-space check from holding back the filing of the episode.
        download.nMinFreeSpace = 0;
        GetConfig()->SetDownloadSettings(download);
        CTorrentSettings torrent = GetConfig()->GetTorrentSettings();
        // Both listen ports take one free loopback port, and DHT is off.
        torrent.nListenPortNumber1 = torrent.nListenPortNumber2 = FreeLoopbackPort();
        torrent.bUseDHT = false;
        GetConfig()->SetTorrentSettings(torrent);
        CGeneralSettings general = GetConfig()->GetGeneralSettings();
        general.nStartupMode = 0;
        GetConfig()->SetGeneralSettings(general);
        // The queue the program loads: one new download (its enclosure is in the list) and two
        // finished ones.
        ListFile list;
        ASSERT_TRUE(list.Run("INSERT INTO enclosure (feed, link, length, type) VALUES (" +
                             Quoted(m_server.Url("/item/1")) + ", " + Quoted(m_server.Url("/episode.mp3")) +
                             ", 0, 'audio/mpeg')"));
        list.Close();
        // Statuses 0, 4 and 9 are what the Manager later shows for rows 0, 1 and 2: the episode
        // being downloaded, "Complete" and "Duplicated".
        std::ofstream(GetConfig()->GetDataFolder().GetPath().GetString() + std::string("/download.xml"))
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><download>"
            << Item("Radio", "/item/1", "/episode.mp3", 0) << Item("Radio", "/item/2", "/older.mp3", 4)
            << Item("Radio", "/item/3", "/twice.torrent", 9) << "</download>";
        DeleteConfig();
    }
    void TearDown() override
    {
        // The gate is opened before the base TearDown so a response it still holds can finish.
        m_secondHalf.Open();
        ListDatabaseTest::TearDown();
    }

    // Builds one <item> element; Item("Radio", "/item/2", "/older.mp3", 4) gives label Radio, item
    // and link as loopback URLs for those paths, and status="4".
    std::string Item(const char* label, const char* item, const char* link, int status)
    {
        return std::string("<item label=\"") + label + "\" ds=\"default.mdb\" feed=\"" +
               m_server.Url("/feed") + "\" item=\"" + m_server.Url(item) + "\" link=\"" + m_server.Url(link) +
               "\" type=\"0\" file=\"1\" status=\"" + std::to_string(status) + "\"/>";
    }

    // Dumps the download windows until the condition holds for the dump.
    JsonValue DumpUntil(const std::function<bool(const JsonValue&)>& condition)
    {
        const std::string dump = m_program.File("downloads.json");
        // One 60-second deadline bounds all the rounds; each round queues a fresh dump and waits
        // for every queued command before reading the file.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        JsonValue state;
        while (std::chrono::steady_clock::now() < deadline)
        {
            m_program.AddCommand("dump downloads " + dump);
            std::string failure;
            if (!m_program.WaitForCommands(m_program.GetCommandCount(), std::chrono::seconds(60), &failure))
            {
                // A failed command ends the polling at once and the last state read, possibly
                // empty, is returned.
                ADD_FAILURE() << failure;
                break;
            }
            state = ReadJson(dump);
            if (condition(state))
                return state;
        }
        // Reported without stopping the test, so the caller's checks still run on the last dump.
        ADD_FAILURE() << "the download windows never showed what was waited for";
        return state;
    }

    HttpTestServer m_server;
    ResponseGate m_secondHalf;
    ProgramUnderTest m_program{m_dir.Path()};
};

} // namespace

TEST_F(DownloadWindowsEndToEndTest,
       TheDownloadManagerShowsTheQueueAndTheTransferInProgressAndOpensTheBitTorrentWindow)
{
    ASSERT_TRUE(m_program.Start());
    m_program.AddCommand("wait frame idle 120");
    m_program.AddCommand("command frame 159");
    m_program.AddCommand("wait downloads manager 60");
    std::string failure;
    // Waits for the first three commands: the idle frame, command 159 and the Manager window
    // appearing.
    ASSERT_TRUE(m_program.WaitForCommands(3, std::chrono::seconds(180), &failure)) << failure;

    // The start-up download run took the new item; its first half is in, and the window's timer
    // made its bar.
    const JsonValue state = DumpUntil([](const JsonValue& dump) {
        // Column 3 of row 0 reaching 50 means the first half, all the gate lets through, has
        // reached the bar.
        return dump["windows"].Size() == 1 && dump["windows"][0]["list"]["rows"][0]["bars"][3].Int() >= 50;
    });
    const JsonValue& window = state["windows"][0];
    EXPECT_EQ(window["title"].String(), "Quenlark Download Manager");
    EXPECT_TRUE(window["torrentButton"].Bool()) << "the program folder holds the engine plug-in";
    const JsonValue& rows = window["list"]["rows"];
    // The rows follow download.xml's order: the episode, then the two finished items.
    ASSERT_EQ(rows.Size(), 3u);
    EXPECT_EQ(rows[0]["cells"][1].String(), "episode.mp3");
    EXPECT_EQ(rows[0]["cells"][2].String(), "Radio");
    EXPECT_EQ(rows[1]["cells"][3].String(), "Complete");
    EXPECT_EQ(rows[2]["cells"][3].String(), "Duplicated");
    EXPECT_EQ(window["list"]["columns"][0]["headerImage"].Int(), 1);

    const std::string shot = m_program.File("downloading.png");
    m_program.AddCommand("shot downloads " + shot + " 30");
    ASSERT_TRUE(m_program.WaitForCommands(m_program.GetCommandCount(), std::chrono::seconds(60), &failure))
        << failure;
    wxImage picture;
    ASSERT_TRUE(picture.LoadFile(shot, wxBITMAP_TYPE_PNG));
    // The progress cell's rectangle, as x, y, width and height, comes from the dump taken once the
    // bar stood at 50 or more.
    const JsonValue& bar = rows[0]["rects"][3];
    const wxRect cell(static_cast<int>(bar[0].Int()), static_cast<int>(bar[1].Int()),
                      static_cast<int>(bar[2].Int()), static_cast<int>(bar[3].Int()));
    // Only the cell's left half is searched since the bar is about half full; for a 100 by 20 cell
    // that is 1,000 pixels, of which more than 333 must be blue.
    EXPECT_GT(CountPixels(picture, wxRect(cell.x, cell.y, cell.width / 2, cell.height), IsBlue),
              cell.width * cell.height / 6)
        << "the Downloading row's bar is on the screen";

    // The rest arrives; the row follows the queue and the file is filed.
    m_secondHalf.Open();
    m_program.AddCommand("wait downloads list 0 3 Complete 60");
    // The BitTorrent button opens the BitTorrent window over this one; OK closes each.
    m_program.AddCommand("click downloads torrents");
    // The two OK clicks are ordered: the first closes the BitTorrent window, the wait confirms the
    // Manager is back, the second closes the Manager before the frame is closed.
    m_program.AddCommand("wait downloads torrent 30");
    m_program.AddCommand("shot downloads " + m_program.File("torrents.png") + " 30");
    m_program.AddCommand("click downloads ok");
    m_program.AddCommand("wait downloads manager 30");
    m_program.AddCommand("click downloads ok");
    m_program.AddCommand("close frame");
    ASSERT_TRUE(m_program.WaitForCommands(m_program.GetCommandCount(), std::chrono::seconds(120), &failure))
        << failure;
    EXPECT_EQ(m_program.Wait(), 0);
    // The whole 2 MiB arrived and was filed under the music folder in a folder named after the
    // item's label, Radio.
    EXPECT_EQ(fs::file_size(std::string(GetConfig()->GetMusicFolder().GetPath().GetString()) +
                            "/Radio/episode.mp3"),
              kEpisodeBytes);
    // The queue file is read after the program has exited, from the Documents folder, and must
    // hold a status of 4.
    EXPECT_NE(ReadFileText(m_program.DocumentsFolder() + "/Quenlark/download.xml").find("status=\"4\""),
              std::string::npos);
}

TEST_F(DownloadWindowsEndToEndTest, ATorrentNamedOnTheCommandLineIsAddedAndShownInTheBitTorrentWindow)
{
    // 300 KiB in 64 KiB pieces makes five pieces, the last 44 KiB.
    const std::string payload = m_dir.File("seed/Weekend Show.mp3");
    WritePayload(payload, 300 * 1024, 3);
    const std::string torrent = m_dir.Write("Weekend Show.torrent", BencodedTorrent(payload, 64 * 1024));

    // The .torrent path is passed as a command-line argument; no menu command opens the BitTorrent
    // window, yet the wait below expects it.
    ASSERT_TRUE(m_program.Start({torrent}));
    m_program.AddCommand("wait downloads torrent 120");
    m_program.AddCommand("wait downloads list 0 0 \"Weekend Show.mp3\" 30");
    // A click on the row shows its summary below.
    m_program.AddCommand("click downloads list 0");
    m_program.AddCommand("dump downloads " + m_program.File("torrent.json"));
    m_program.AddCommand("shot downloads " + m_program.File("torrent.png") + " 30");
    m_program.AddCommand("close frame");
    std::string failure;
    ASSERT_TRUE(m_program.WaitForCommands(m_program.GetCommandCount(), std::chrono::seconds(180), &failure))
        << failure;
    EXPECT_EQ(m_program.Wait(), 0) << "closing the main window ends the BitTorrent window first";
    const JsonValue window = ReadJson(m_program.File("torrent.json"))["windows"][0];
    const JsonValue& rows = window["list"]["rows"];
    ASSERT_EQ(rows.Size(), 1u);
    // 300 × 1024 = 307,200 bytes over 1,048,576 gives 0.293, shown as "0.29MB".
    EXPECT_EQ(rows[0]["cells"][1].String(), "0.29MB");
    const JsonValue& summary = window["details"]["rows"];
    ASSERT_GT(summary.Size(), 0u);
    EXPECT_EQ(summary[0]["cells"][0].String(), "Torrent:");
    EXPECT_EQ(summary[0]["cells"][1].String(), "Weekend Show.mp3");

    // Kept under its info-hash in the torrent folder, where the window loads it from next time.
    std::vector<std::string> kept;
    // Only .torrent files are counted; other entries in the folder are ignored.
    for (const auto& entry : fs::directory_iterator(m_program.DocumentsFolder() + "/Quenlark/torrent"))
    {
        if (entry.path().extension() == ".torrent")
            kept.push_back(entry.path().filename().string());
    }
    ASSERT_EQ(kept.size(), 1u);
    // 40 characters for the info-hash in hex plus 8 for ".torrent".
    EXPECT_EQ(kept[0].size(), 40u + 8u);
    // The kept file is a byte-for-byte copy of the one named on the command line.
    EXPECT_EQ(ReadFileText(m_program.DocumentsFolder() + "/Quenlark/torrent/" + kept[0]),
              ReadFileText(torrent));
}
