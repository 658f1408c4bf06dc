// The Preferences sheet in the running program, driven through its test script hook: opened from
// the menu, a value refused on its page, input taken on several pages, closed with OK and with
// Cancel, and what reached the files once the program ended.

#include "foundation/messaging/FrameMessages.h"
#include "tests/support/JsonValue.h"
#include "tests/support/ListDatabaseFixture.h"
#include "tests/support/ProgramUnderTest.h"
#include "tests/support/wx/WxTestSupport.h"

#include <gtest/gtest.h>

#include <wx/image.h>

#include <filesystem>

using namespace quenlark::test;

namespace
{

class PreferencesEndToEndTest : public ListDatabaseTest
{
protected:
    void SetUp() override
    {
        ListDatabaseTest::SetUp();
        CGeneralSettings general = GetConfig()->GetGeneralSettings();
        general.nStartupMode = 0;
        GetConfig()->SetGeneralSettings(general);
        GetConfig()->GetCredentials().SetSiteCredential("http://members.example/", "alice", "secret");
        // Written now, read by the program.
        DeleteConfig();
    }

    std::string DataFile(const std::string& name) const
    {
        return m_program.DocumentsFolder() + "/Quenlark/" + name;
    }

    ProgramUnderTest m_program{m_dir.Path()};
};

} // namespace

TEST_F(PreferencesEndToEndTest, TheSheetOpensTakesInputAndClosesWithOkAndWithCancel)
{
    const std::string refused = m_program.File("refused.json");
    const std::string refusedAge = m_program.File("refused-age.json");
    const std::string shot = m_program.File("preferences.png");
    const std::string state = m_program.File("state.json");
    const std::string report = m_program.File("report.json");
    ASSERT_TRUE(m_program.Start());
    for (const std::string& line : {
             std::string("wait frame idle 120"),
             std::string("command frame 136"),
             std::string("wait prefs 30"),
             // A refresh rate that is no number: OK leaves the sheet open on its page.
             std::string("set prefs refresh-edit abc"),
             std::string("click prefs ok"),
             "dump prefs " + refused,
             std::string("set prefs refresh-edit 90"),
             // A purge age of no days: refused on its page, the field named with its range.
             std::string("set prefs purge-older 1"),
             std::string("set prefs purge-days -3"),
             std::string("click prefs ok"),
             "dump prefs " + refusedAge,
             std::string("set prefs purge-days 14"),
             std::string("select prefs pages Proxy"),
             std::string("set prefs host-edit proxy.local"),
             std::string("set prefs port-edit 3128"),
             std::string("select prefs pages Personal"),
             std::string("set prefs email-edit me@example.org"),
             std::string("select prefs pages General"),
             "shot prefs " + shot,
             std::string("click prefs ok"),
             "wait frame message " + std::to_string(FrameMessages::WM_APP_SETTINGS_CHANGED) + " 30",
             "dump frame " + state,
             // Again, from the tray menu's command: a site deleted and an address typed, then Cancel.
             std::string("command frame 158"),
             std::string("wait prefs 30"),
             std::string("select prefs pages Personal"),
             std::string("set prefs site-list 0"),
             std::string("key prefs site-list delete"),
             std::string("set prefs email-edit other@example.org"),
             std::string("end dialog cancel 30"),
             "close frame " + report,
         })
        m_program.AddCommand(line);
    std::string failure;
    ASSERT_TRUE(m_program.WaitForCommands(m_program.GetCommandCount(), std::chrono::seconds(240), &failure))
        << failure;
    EXPECT_EQ(m_program.Wait(), 0) << "a clean exit (under the sanitizers: no leak, no error)";

    const JsonValue stayed = ReadJson(refused);
    EXPECT_EQ(stayed["nodes"][static_cast<std::size_t>(stayed["node"].Int())]["text"].String(), "General");
    EXPECT_EQ(stayed["focus"].String(), "refresh-edit") << "the refused field has the focus";
    EXPECT_EQ(stayed["fields"]["refresh-edit"]["text"].String(), "abc");

    const JsonValue stayedForAge = ReadJson(refusedAge);
    EXPECT_EQ(stayedForAge["nodes"][static_cast<std::size_t>(stayedForAge["node"].Int())]["text"].String(),
              "General");
    EXPECT_EQ(stayedForAge["focus"].String(), "purge-days");

    const JsonValue after = ReadJson(state);
    ASSERT_EQ(after["prompts"].Size(), 2u);
    EXPECT_EQ(after["prompts"][0]["text"].String(),
              "Refresh Rate: please enter a whole number from 1 to 10080.");
    EXPECT_EQ(after["prompts"][1]["text"].String(),
              "Purge age in days: please enter a whole number from 1 to 3650.");
    EXPECT_EQ(after["timers"]["1"].Int(), 90 * 60000) << "the refresh timer follows the new rate";

    // OK wrote its values; Cancel kept the deleted site and the other address out of the files.
    const std::string config = ReadFileText(DataFile("config.xml"));
    EXPECT_NE(config.find("nRefreshRate=\"90\""), std::string::npos) << config;
    EXPECT_NE(config.find("nPurgeDayToLive=\"14\""), std::string::npos);
    EXPECT_NE(config.find("strHostname=\"proxy.local\""), std::string::npos);
    EXPECT_NE(config.find("strPort=\"3128\""), std::string::npos);
    EXPECT_NE(config.find("strEmailAdress=\"me@example.org\""), std::string::npos);
    const std::string auth = ReadFileText(DataFile("auth.xml"));
    EXPECT_NE(auth.find("http://members.example/"), std::string::npos) << auth;

    // The screenshot is the sheet: the page tree on the left holds its captions.
    wxImage picture;
    ASSERT_TRUE(picture.LoadFile(shot, wxBITMAP_TYPE_PNG));
    EXPECT_GT(picture.GetWidth(), 400);
    EXPECT_GT(picture.GetHeight(), 300);
    EXPECT_GT(CountPixels(picture, wxRect(0, 0, 150, 160), IsDark), 50);
}
