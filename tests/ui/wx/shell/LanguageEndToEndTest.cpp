// The interface language in the real program: the Language menu offers the shipped packs, a switch
// is stored and announced in the chosen language, and the next start comes up in it, menus and
// dialogs included.
//
// With QUENLARK_SHOT_DIR naming a folder, the screenshots of the German start are kept there
// (main.png: the main window; about.png: the About box).

#include "tests/support/JsonValue.h"
#include "tests/support/ListDatabaseFixture.h"
#include "tests/support/ProgramUnderTest.h"
#include "tests/support/wx/WxTestSupport.h"

#include <gtest/gtest.h>

#include <wx/image.h>

#include <filesystem>
#include <map>

using namespace quenlark::test;

namespace
{

constexpr unsigned kGermanCommand = 0x6F00;
constexpr unsigned kEnglishCommand = 0x6F01;
constexpr unsigned kRefreshNow = 32776;
constexpr unsigned kAbout = 57664;

struct MenuItem
{
    std::string label;
    bool checked = false;
};

std::map<long, MenuItem> MenuItems(const JsonValue& dump)
{
    std::map<long, MenuItem> items;
    for (const JsonValue& command : dump["commands"].Items())
        items[command["id"].Int()] = MenuItem{command["label"].String(), command["checked"].Bool()};
    return items;
}

bool RunCommands(ProgramUnderTest& program)
{
    std::string failure;
    const bool ran = program.WaitForCommands(program.GetCommandCount(), std::chrono::seconds(180), &failure);
    EXPECT_TRUE(ran) << failure;
    return ran;
}

class LanguageEndToEndTest : public ListDatabaseTest
{
protected:
    void SetUp() override
    {
        ListDatabaseTest::SetUp();
        DeleteConfig();
    }

    // A start of the program on this test's data and settings; neither the user's nor the
    // system's locale names a language of their own.
    std::unique_ptr<ProgramUnderTest> NewProgram(const std::string& name)
    {
        const std::string folder = m_dir.File(name);
        std::filesystem::create_directories(folder);
        auto program = std::make_unique<ProgramUnderTest>(folder);
        for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            program->SetEnvironment(variable, m_dir.File(std::string("desktop/") + variable));
        program->SetEnvironment("QUENLARK_DOCUMENTS_DIR", m_dir.File("Documents"));
        program->SetEnvironment("LC_ALL", "C.UTF-8");
        return program;
    }
};

} // namespace

TEST_F(LanguageEndToEndTest, SwitchingToGermanIsAnnouncedInGermanAndTheNextStartIsGermanThroughout)
{
    std::unique_ptr<ProgramUnderTest> program = NewProgram("english");
    ASSERT_TRUE(program->Start());
    const std::string english = program->File("english.json");
    const std::string switched = program->File("switched.json");
    program->AddCommand("wait frame idle 120");
    program->AddCommand("dump frame " + english);
    program->AddCommand("command frame " + std::to_string(kGermanCommand));
    program->AddCommand("wait message-box 1 30");
    program->AddCommand("dump frame " + switched);
    program->AddCommand("close frame");
    ASSERT_TRUE(RunCommands(*program));
    EXPECT_EQ(program->Wait(), 0);

    std::map<long, MenuItem> menu = MenuItems(ReadJson(english));
    EXPECT_EQ(menu[kRefreshNow].label, "Refresh Now");
    EXPECT_EQ(menu[kGermanCommand].label, "Deutsch");
    EXPECT_FALSE(menu[kGermanCommand].checked);
    EXPECT_EQ(menu[kEnglishCommand].label, "English");
    EXPECT_TRUE(menu[kEnglishCommand].checked) << "the built-in texts are English";
    const JsonValue prompts = ReadJson(switched)["prompts"];
    ASSERT_EQ(prompts.Size(), 1u);
    EXPECT_EQ(prompts[0]["text"].String(), "Bitte starten Sie Quenlark neu");
    EXPECT_EQ(prompts[0]["style"].Int() & 0xF0, 0x40) << "an information";
    menu = MenuItems(ReadJson(switched));
    EXPECT_TRUE(menu[kEnglishCommand].checked) << "English stays until the next start";

    program = NewProgram("german");
    ASSERT_TRUE(program->Start());
    const std::string german = program->File("german.json");
    const std::string state = program->File("state.json");
    const std::string dialog = program->File("dialog.json");
    const std::string main = program->File("main.png");
    const std::string about = program->File("about.png");
    program->AddCommand("wait frame idle 120");
    program->AddCommand("dump frame " + german);
    program->AddCommand("dump frame tray " + state);
    program->AddCommand("shot frame " + main);
    program->AddCommand("command frame " + std::to_string(kAbout));
    program->AddCommand("shot dialog " + about + " 30");
    program->AddCommand("dump frame tray " + dialog);
    program->AddCommand("end dialog ok 30");
    ASSERT_TRUE(RunCommands(*program));
    program->AddCommand("close frame");
    ASSERT_TRUE(RunCommands(*program));
    EXPECT_EQ(program->Wait(), 0);

    menu = MenuItems(ReadJson(german));
    EXPECT_EQ(menu[kRefreshNow].label, "Jetzt aktualisieren");
    EXPECT_EQ(menu[kAbout].label, "\xC3\x9C"
                                  "ber Quenlark...");
    EXPECT_TRUE(menu[kGermanCommand].checked);
    EXPECT_EQ(ReadJson(state)["idleText"].String(), "Bereit");
    EXPECT_EQ(ReadJson(state)["status"].String(), "Bereit");
    EXPECT_EQ(ReadJson(dialog)["dialog"].String(), "\xC3\x9C"
                                                   "ber Quenlark RSS Reader");
    wxImage picture;
    EXPECT_TRUE(picture.LoadFile(main, wxBITMAP_TYPE_PNG));
    EXPECT_TRUE(picture.LoadFile(about, wxBITMAP_TYPE_PNG));
}
