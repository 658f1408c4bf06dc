// The German pack the program ships is complete: every text of the string table and every word of
// every menu and dialog the program loads has its translation. A dialog added later without one
// fails here, naming what is missing.

#include "settings/StringTable.h"
#include "tests/support/TestPaths.h"
#include "ui/core/shell/CUiLanguagePack.h"
#include "ui/core/shell/CUiLanguageXrc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

using namespace quenlark::test;

namespace
{

// All German files are looked for in the deu folder under the program's languages folder.
std::string PackFolder()
{
    return ProgramFolder() + "/languages/deu";
}

// Puts each entry on its own indented, quoted line for the failure messages; an empty set gives an
// empty string.
std::string Listed(const std::set<std::string>& texts)
{
    std::string out;
    for (const std::string& text : texts)
        out += "\n  \"" + text + "\"";
    return out;
}

} // namespace

TEST(GermanLanguagePackTest, EveryTextOfTheStringTableIsTranslatedWithItsFormatSpecifiers)
{
    CUiLanguagePack pack;
    ASSERT_TRUE(pack.Load(CUtf8String(PackFolder().c_str())));
    EXPECT_EQ(pack.GetLanguage(), 0x0407);
    EXPECT_TRUE(pack.GetRejected().empty()) << "unknown numbers or other format specifiers";
    std::set<std::string> missing;
    // Each built-in string id with no German text is recorded with its English text, so the
    // failure says what to translate.
    for (unsigned id : GetBuiltInResourceStringIds())
    {
        if (pack.GetTexts().count(id) == 0)
            missing.insert(std::to_string(id) + " " + LoadBuiltInResourceString(id).GetString());
    }
    EXPECT_TRUE(missing.empty()) << "no German text for:" << Listed(missing);
    // Checks one known entry word for word, so a pack that loads but holds wrong texts still
    // fails.
    EXPECT_STREQ(pack.GetText(kIdsRestartToSwitchLanguage).GetString(), "Bitte starten Sie Quenlark neu");
}

TEST(GermanLanguagePackTest, EveryMenuAndDialogTheProgramLoadsIsTranslated)
{
    CUiLanguageXrc translations;
    ASSERT_TRUE(translations.LoadCatalogue(CUtf8String((PackFolder() + "/texts.xml").c_str())));
    std::set<std::string> missing;
    std::set<std::string> used;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ProgramFolder() + "/resources"))
    {
        if (entry.path().extension() != ".xrc")
            continue;
        ++files;
        const std::string name = entry.path().filename().string();
        // EXPECT rather than ASSERT, so a missing German file is reported and the loop still
        // checks the remaining dialogs.
        EXPECT_TRUE(std::filesystem::is_regular_file(PackFolder() + "/" + name)) << "no German " << name;
        std::vector<std::string> texts;
        ASSERT_TRUE(CUiLanguageXrc::CollectTexts(CUtf8String(entry.path().c_str()), texts)) << name;
        for (const std::string& text : texts)
        {
            used.insert(text);
            if (translations.GetCatalogue().count(text) == 0)
                missing.insert(name + ": " + text);
        }
    }
    // At least two dialog files must be found, so an empty or wrong resources folder cannot pass
    // with nothing checked.
    EXPECT_GE(files, 2);
    EXPECT_TRUE(missing.empty()) << "no German text for:" << Listed(missing);

    std::set<std::string> unused;
    // The reverse check: a catalogue entry whose English text no menu or dialog uses any more is
    // reported as unused.
    for (const auto& [english, german] : translations.GetCatalogue())
    {
        if (used.count(english) == 0)
            unused.insert(english);
    }
    EXPECT_TRUE(unused.empty()) << "translations of texts no menu or dialog has any more:" << Listed(unused);

    std::vector<std::string> german;
    // Reads the German menus file itself and looks for a known German menu word, so a German file
    // that is only an English copy fails.
    ASSERT_TRUE(CUiLanguageXrc::CollectTexts(CUtf8String((PackFolder() + "/menus.xrc").c_str()), german));
    EXPECT_NE(std::find(german.begin(), german.end(), "&Datei"), german.end());
}
