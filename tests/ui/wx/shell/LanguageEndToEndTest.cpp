// The interface language in the real program: the Language menu offers the shipped packs, a switch
// is stored and announced in the chosen language, and the next start comes up in it, menus and
// dialogs included.
//
// With QUENLARK_SHOT_DIR naming a folder, the screenshots of the German start are kept there
// (main.png: the main window; about.png: the About box; prefs-<n>.png: each page of the
// Preferences sheet; manager.png and torrent.png: the download windows).

#include "settings/StringTable.h"
#include "tests/support/JsonValue.h"
#include "tests/support/ListDatabaseFixture.h"
#include "tests/support/LoopbackBind.h"
#include "tests/support/ProgramUnderTest.h"
#include "tests/support/TestPaths.h"
#include "tests/support/wx/WxTestSupport.h"

#include <gtest/gtest.h>

#include <wx/image.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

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

// The XML text with its entities replaced.
std::string Unescaped(std::string text)
{
    static const std::pair<const char*, const char*> kEntities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&#10;", "\n"}, {"&amp;", "&"}};
    for (const auto& [entity, character] : kEntities)
    {
        for (std::size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
            text.replace(at, std::strlen(entity), character);
    }
    return text;
}

// The contents of every element `<tag ...>text</tag>` of the file.
std::vector<std::string> ElementTexts(const std::string& file, const std::string& tag)
{
    std::vector<std::string> texts;
    const std::string xml = ReadFileText(file);
    const std::string open = "<" + tag + " ";
    const std::string close = "</" + tag + ">";
    for (std::size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1))
    {
        const std::size_t begin = xml.find('>', at) + 1;
        const std::size_t end = xml.find(close, begin);
        if (end == std::string::npos)
            break;
        texts.push_back(Unescaped(xml.substr(begin, end - begin)));
    }
    return texts;
}

// The text with each run of blanks and line breaks as one blank: a label wrapped to its width
// reads as the text it was given.
std::string Words(const std::string& text)
{
    std::string words;
    for (const char c : text)
    {
        if (std::isspace(static_cast<unsigned char>(c)) == 0)
            words += c;
        else if (!words.empty() && words.back() != ' ')
            words += ' ';
    }
    if (!words.empty() && words.back() == ' ')
        words.pop_back();
    return words;
}

// What the German pack says anywhere: its string table, and its menus' and dialogs' words with the
// access keys' marks taken out as the windows show them.
std::set<std::string> GermanPackTexts()
{
    const std::string pack = ProgramFolder() + "/languages/deu/";
    std::set<std::string> texts;
    for (const std::string& text : ElementTexts(pack + "strings.xml", "string"))
        texts.insert(Words(text));
    for (std::string text : ElementTexts(pack + "texts.xml", "text"))
    {
        for (std::size_t at = text.find('&'); at != std::string::npos; at = text.find('&', at + 1))
            text.erase(at, 1);
        texts.insert(Words(text));
    }
    return texts;
}

// A text of a window that holds no word (a number, a "%").
bool HasLetter(const std::string& text)
{
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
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

// Every text of the Preferences sheet (each page) and of both download windows in a German start
// is one the German pack holds, none is cut short, and the screenshots show them.
TEST_F(LanguageEndToEndTest, AGermanStartShowsThePreferencesAndTheDownloadWindowsInGermanAndWhole)
{
    CTorrentSettings torrent = GetConfig()->GetTorrentSettings();
    torrent.nListenPortNumber1 = torrent.nListenPortNumber2 = FreeLoopbackPort();
    torrent.bUseDHT = false;
    GetConfig()->SetTorrentSettings(torrent);
    CGeneralSettings general = GetConfig()->GetGeneralSettings();
    general.nStartupMode = 0;
    GetConfig()->SetGeneralSettings(general);
    // Finished and stopped transfers: their rows show their states, and nothing is fetched.
    std::ofstream(GetConfig()->GetDataFolder().GetPath().GetString() + std::string("/download.xml"))
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><download>"
        << "<item label=\"Radio\" ds=\"default.mdb\" feed=\"http://127.0.0.1:9/feed\" "
           "item=\"http://127.0.0.1:9/1\" link=\"http://127.0.0.1:9/one.mp3\" type=\"0\" file=\"1\" "
           "status=\"4\"/>"
        << "<item label=\"Radio\" ds=\"default.mdb\" feed=\"http://127.0.0.1:9/feed\" "
           "item=\"http://127.0.0.1:9/2\" link=\"http://127.0.0.1:9/two.mp3\" type=\"0\" file=\"1\" "
           "status=\"5\"/>"
        << "</download>";
    DeleteConfig();

    std::unique_ptr<ProgramUnderTest> program = NewProgram("german");
    program->SetEnvironment("LC_ALL", "de_DE.UTF-8");
    ASSERT_TRUE(program->Start());
    const std::vector<std::string> pages = {"Allgemein", "Download",   "Datenbank",        "Proxy",
                                            "Podcast",   "BitTorrent", "Pers\xC3\xB6nlich"};
    program->AddCommand("wait frame idle 120");
    program->AddCommand("command frame 136");
    program->AddCommand("wait prefs 30");
    for (std::size_t page = 0; page < pages.size(); ++page)
    {
        program->AddCommand("select prefs pages \"" + pages[page] + "\"");
        program->AddCommand("dump prefs " + program->File("prefs-" + std::to_string(page) + ".json"));
        program->AddCommand("shot prefs " + program->File("prefs-" + std::to_string(page) + ".png"));
    }
    program->AddCommand("end dialog cancel 30");
    program->AddCommand("command frame 159");
    program->AddCommand("wait downloads manager 60");
    program->AddCommand("wait downloads list 1 3 Angehalten 30");
    program->AddCommand("dump downloads " + program->File("manager.json"));
    program->AddCommand("shot downloads " + program->File("manager.png") + " 30");
    program->AddCommand("click downloads torrents");
    program->AddCommand("wait downloads torrent 30");
    program->AddCommand("dump downloads " + program->File("torrent.json"));
    program->AddCommand("shot downloads " + program->File("torrent.png") + " 30");
    program->AddCommand("click downloads ok");
    program->AddCommand("wait downloads manager 30");
    program->AddCommand("click downloads ok");
    program->AddCommand("close frame");
    ASSERT_TRUE(RunCommands(*program));
    EXPECT_EQ(program->Wait(), 0);

    // Every text the user reads, with the window it is in.
    std::vector<std::pair<std::string, JsonValue>> shown;
    // The database engines name and describe themselves (their plug-ins' own texts).
    std::set<std::string> engineTexts;
    const auto addTexts = [&shown](const std::string& where, const JsonValue& window) {
        for (const JsonValue& text : window["texts"].Items())
            shown.emplace_back(where, text);
    };
    const JsonValue opened = ReadJson(program->File("prefs-0.json"));
    for (std::size_t page = 0; page < pages.size(); ++page)
    {
        const JsonValue sheet = ReadJson(program->File("prefs-" + std::to_string(page) + ".json"));
        EXPECT_EQ(sheet["nodes"][static_cast<std::size_t>(sheet["node"].Int())]["text"].String(),
                  pages[page]);
        addTexts(pages[page], sheet);
        // The sheet keeps the size it opened with from page to page.
        EXPECT_EQ(sheet["width"].Int(), opened["width"].Int()) << pages[page];
        EXPECT_EQ(sheet["height"].Int(), opened["height"].Int()) << pages[page];
        for (const JsonValue& engine : sheet["fields"]["engine-choice"]["items"].Items())
            engineTexts.insert(Words(engine.String()));
        engineTexts.insert(Words(sheet["fields"]["info-text"]["text"].String()));
    }
    std::set<std::string> cells;
    std::ostringstream clippedHeadings;
    for (const char* file : {"manager.json", "torrent.json"})
    {
        const JsonValue dump = ReadJson(program->File(file));
        for (const JsonValue& window : dump["windows"].Items())
        {
            const std::string where = window["kind"].String();
            addTexts(where, window);
            for (const char* list : {"list", "details"})
            {
                for (const JsonValue& column : window[list]["columns"].Items())
                {
                    cells.insert(column["heading"].String());
                    if (column["clipped"].Bool())
                        clippedHeadings << "\n  " << where << ": " << column["heading"].String();
                }
                if (!window[list]["emptyText"].String().empty())
                    cells.insert(window[list]["emptyText"].String());
            }
            if (where == "manager")
            {
                for (const JsonValue& row : window["list"]["rows"].Items())
                    cells.insert(row["cells"][3].String()); // the state
            }
        }
    }
    EXPECT_GT(shown.size(), 100u) << "the dumps hold the windows' texts";
    EXPECT_TRUE(cells.count("In dieser Ansicht gibt es keine Eintr\xC3\xA4ge.")) << "the empty torrent list";

    const std::set<std::string> german = GermanPackTexts();
    std::set<std::string> english;
    for (const unsigned id : GetBuiltInResourceStringIds())
        english.insert(Words(LoadBuiltInResourceString(id).GetString()));
    std::ostringstream leftEnglish;
    std::ostringstream clipped;
    for (const auto& [where, text] : shown)
    {
        const std::string words = Words(text["text"].String());
        // A field holds the user's texts: only a word of the program's own in it is looked at.
        const bool field = text["field"].Bool();
        if (field ? english.count(words) != 0 && german.count(words) == 0
                  : HasLetter(words) && german.count(words) == 0 && engineTexts.count(words) == 0)
            leftEnglish << "\n  " << where << ": " << words;
        // A field cut short matters for the program's own words; a long address of the user's scrolls.
        if (text["clipped"].Bool() && (!field || german.count(words) != 0))
            clipped << "\n  " << where << ": " << words;
    }
    for (const std::string& cell : cells)
    {
        if (HasLetter(cell) && german.count(cell) == 0)
            leftEnglish << "\n  heading or state: " << cell;
    }
    EXPECT_TRUE(leftEnglish.str().empty()) << "texts the German pack does not hold:" << leftEnglish.str();
    EXPECT_TRUE(clipped.str().empty()) << "texts cut short:" << clipped.str();
    EXPECT_TRUE(clippedHeadings.str().empty()) << "headings cut short:" << clippedHeadings.str();

    wxImage picture;
    for (std::size_t page = 0; page < pages.size(); ++page)
        EXPECT_TRUE(
            picture.LoadFile(program->File("prefs-" + std::to_string(page) + ".png"), wxBITMAP_TYPE_PNG));
    EXPECT_TRUE(picture.LoadFile(program->File("manager.png"), wxBITMAP_TYPE_PNG));
    EXPECT_TRUE(picture.LoadFile(program->File("torrent.png"), wxBITMAP_TYPE_PNG));
}
