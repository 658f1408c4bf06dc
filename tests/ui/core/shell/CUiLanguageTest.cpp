/*
 * Tests how the interface language is chosen and loaded from folders of XML string packs, using a
 * temporary folder for the packs, the profile and a system locale file, with environment variables
 * set for each test. A CUiLanguage built over a languages folder and the locale file ranks
 * candidate languages and loads a pack into the string table that LoadResourceString and
 * FormatResourceString read. It brings the built-in English texts back when destroyed or when
 * asked to. The tests cover the candidate order, a missing folder, the language menu, switching, a
 * broken pack, and pack texts whose format specifiers disagree with the built-in ones.
 */
#include "ui/core/shell/CUiLanguage.h"

#include "settings/StringTable.h"
#include "tests/support/RecordingMessageBox.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"
#include "ui/core/common/MessageBoxStyles.h"
#include "ui/core/shell/CAppProfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>

using namespace quenlark::test;

namespace
{

// The packs write these ids as decimal in their language attribute: 0x0407 is 1031.
constexpr LangId kGerman = 0x0407;
constexpr LangId kFrench = 0x040C;
constexpr LangId kEnglish = 0x0409;

// Escapes only < and &, which is enough for the element text the packs hold.
std::string Escaped(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        if (c == '<')
            out += "&lt;";
        else if (c == '&')
            out += "&amp;";
        else
            out += c;
    }
    return out;
}

class CUiLanguageTest : public ::testing::Test
{
protected:
    // Unsets the three locale variables; SetUser may set them again later.
    CUiLanguageTest()
    {
        // Whatever the machine running the tests is set to, only what a test sets counts.
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
            m_env.push_back(std::make_unique<ScopedEnv>(name, std::nullopt));
    }

    std::string Languages() const { return m_dir.File("languages"); }

    // Writes languages/<folder>/strings.xml with the language id as text and one string element
    // per id, in ascending id order because the map is ordered.
    void WritePack(const std::string& folder, const std::string& language,
                   const std::map<unsigned, std::string>& texts)
    {
        std::string xml =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<strings language=\"" + language + "\">\n";
        for (const auto& [id, text] : texts)
            xml += "  <string id=\"" + std::to_string(id) + "\">" + Escaped(text) + "</string>\n";
        std::filesystem::create_directories(Languages() + "/" + folder);
        m_dir.Write("languages/" + folder + "/strings.xml", xml + "</strings>\n");
    }

    // German and French packs with both texts, and an English pack with none, so English keeps the
    // built-in texts.
    void WriteStandardPacks()
    {
        WritePack("deu", "1031",
                  {{kIdsIdleMessage, "Bereit"}, {kIdsRestartToSwitchLanguage, "Bitte neu starten"}});
        WritePack("fra", "1036",
                  {{kIdsIdleMessage, "Pr\xC3\xAAt"}, {kIdsRestartToSwitchLanguage, "Red\xC3\xA9marrez"}});
        WritePack("enu", "1033", {});
    }

    // m_env is resized back after each case, which ends the ScopedEnv objects the case added.
    void SetUser(const char* variable, const char* value)
    {
        m_env.push_back(std::make_unique<ScopedEnv>(variable, std::string(value)));
    }

    // The second path is the system locale file, which the cases write as LANG= style lines.
    std::unique_ptr<CUiLanguage> MakeLanguage(const std::string& languages)
    {
        return std::make_unique<CUiLanguage>(m_profile, CUtf8String(languages.c_str()),
                                             CUtf8String(m_dir.File("locale").c_str()));
    }

    TempDir m_dir;
    // Declared after m_dir, so the temporary folder exists before the profile is built from it.
    CAppProfile m_profile{CUtf8String(m_dir.File("registry.xml").c_str())};
    // Not passed to anything, yet the switching test reads from it the message boxes CUiLanguage
    // shows.
    RecordingMessageBox m_messages;
    std::vector<std::unique_ptr<ScopedEnv>> m_env;
};

} // namespace

TEST_F(CUiLanguageTest, TheFirstCandidateWithAPackWinsStoredThenUserThenSystemEachWithItsFallBacks)
{
    struct Case
    {
        const char* name;
        int stored;
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* system;
        LangId expected; // 0: the built-in texts
    };
    // Candidates come in this order: the stored id, then LC_ALL, LC_MESSAGES and LANG, then the
    // locale file. A candidate with no pack is skipped, and a country with no pack falls back to
    // its language alone, so fr_CA.UTF-8 with only the fra pack gives French.
    const Case cases[] = {
        {"stored first", kGerman, nullptr, nullptr, "fr_FR.UTF-8", "LANG=fr_FR.UTF-8", kGerman},
        {"the user's language", 0, nullptr, nullptr, "fr_FR.UTF-8", "LANG=de_DE.UTF-8", kFrench},
        {"LC_ALL over LANG", 0, "fr_FR.UTF-8", nullptr, "de_DE.UTF-8", "", kFrench},
        {"LC_MESSAGES over LANG", 0, nullptr, "de_DE", "fr_FR", "", kGerman},
        {"empty LC_ALL counts as unset", 0, "", nullptr, "fr_FR", "", kFrench},
        {"the system's when the user's has none", 0, nullptr, nullptr, "ja_JP.UTF-8", "LANG=\"de_DE.UTF-8\"",
         kGerman},
        {"a deleted stored pack falls through", 0x0410, nullptr, nullptr, "fr_CA.UTF-8", "", kFrench},
        {"another country of the language", 0, nullptr, nullptr, "de_AT.UTF-8@euro", "", kGerman},
        {"the language alone", 0, nullptr, nullptr, "de", "", kGerman},
        {"the system file's LC_MESSAGES", 0, nullptr, nullptr, "C.UTF-8", "LANG=en_US\nLC_MESSAGES=fr_BE",
         kFrench},
        {"nothing fits", 0, nullptr, nullptr, "ja_JP.UTF-8", "LANG=C.UTF-8", 0},
        {"nothing set", 0, nullptr, nullptr, nullptr, "", 0},
    };
    // Only German and French packs exist, so a match that leads only to English gives 0.
    WritePack("deu", "1031", {{kIdsIdleMessage, "Bereit"}});
    WritePack("fra", "1036", {{kIdsIdleMessage, "Pr\xC3\xAAt"}});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Remembers how many variables the fixture holds, so the case's own can be dropped at its
        // end.
        const std::size_t env = m_env.size();
        for (const auto& [variable, value] :
             {std::pair{"LC_ALL", c.lcAll}, std::pair{"LC_MESSAGES", c.lcMessages},
              std::pair{"LANG", c.lang}})
        {
            if (value != nullptr)
                SetUser(variable, value);
        }
        // Rewritten for each case, and empty when the row gives no system setting.
        m_dir.Write("locale", c.system);
        // The entry is deleted when the row stores nothing, so an earlier row's stored id cannot
        // leak in.
        if (c.stored != 0)
            m_profile.WriteInt(CUiLanguage::kProfileSection, CUiLanguage::kProfileEntry, c.stored);
        else
            m_profile.DeleteEntry(CUiLanguage::kProfileSection, CUiLanguage::kProfileEntry);

        auto language = MakeLanguage(Languages());
        language->LoadBestLanguage();
        EXPECT_EQ(language->GetCurrentLanguage(), c.expected);
        const char* idle = c.expected == kGerman ? "Bereit" : c.expected == kFrench ? "Pr\xC3\xAAt" : "Ready";
        EXPECT_STREQ(LoadResourceString(kIdsIdleMessage).GetString(), idle);
        EXPECT_EQ(language->GetPackFolder().IsEmpty(), c.expected == 0);
        // Destroying the language puts the built-in texts back in the shared table.
        language.reset();
        EXPECT_STREQ(LoadResourceString(kIdsIdleMessage).GetString(), "Ready")
            << "the built-in texts come back";
        m_env.resize(env);
    }

    // French is stored, LANG is de_CH, and the file says en_GB. The list is the stored id, then
    // 0x0807 and 0x0809, so the fallbacks to the language alone do not appear in it.
    m_profile.WriteInt(CUiLanguage::kProfileSection, CUiLanguage::kProfileEntry, kFrench);
    SetUser("LANG", "de_CH.UTF-8");
    m_dir.Write("locale", "LANG=en_GB.UTF-8\n");
    EXPECT_EQ(MakeLanguage(Languages())->GetCandidates(), (std::vector<LangId>{kFrench, 0x0807, 0x0809}));
}

TEST_F(CUiLanguageTest, WithoutALanguagesFolderTheMenuIsEmptyAndTheBuiltInTextsStay)
{
    SetUser("LANG", "de_DE.UTF-8");
    // With no languages folder no pack can load, so the German asked for by LANG is not used and
    // the menu lists nothing.
    auto language = MakeLanguage(m_dir.File("missing"));
    language->LoadBestLanguage();
    EXPECT_EQ(language->GetCurrentLanguage(), 0);
    EXPECT_TRUE(language->GetPackFolder().IsEmpty());
    EXPECT_TRUE(language->BuildLanguageMenu().empty());
    EXPECT_STREQ(LoadResourceString(kIdsIdleMessage).GetString(), "Ready");
}

TEST_F(CUiLanguageTest, TheMenuListsEachPackByItsOwnNameAndMarksTheOneInUse)
{
    WriteStandardPacks();
    WritePack("zzz", "1111", {});
    // Not packs: a folder without a string table, a file, a table that says no language.
    std::filesystem::create_directories(Languages() + "/empty");
    m_dir.Write("languages/readme.txt", "not a pack");
    // An empty language attribute means xxx is not counted as a pack.
    WritePack("xxx", "", {});

    auto language = MakeLanguage(Languages());
    ASSERT_TRUE(language->TryLanguage(kFrench));
    const std::vector<CLanguageMenuEntry> menu = language->BuildLanguageMenu();
    ASSERT_EQ(menu.size(), 4u);
    const char* labels[] = {"Deutsch", "English",
                            "fran\xC3\xA7"
                            "ais",
                            "1111 - ???"};
    for (std::size_t n = 0; n < menu.size(); ++n)
    {
        // Commands run on from kFirstLanguageCommand by menu position, and each label is the
        // language's own name.
        EXPECT_EQ(menu[n].command, CUiLanguage::kFirstLanguageCommand + n);
        EXPECT_STREQ(menu[n].label.GetString(), labels[n]);
        EXPECT_EQ(menu[n].checked, n == 2);
    }
    // 0x0C07 shares German's primary language with 0x0407 and shows the same name.
    EXPECT_STREQ(CUiLanguage::GetLanguageDisplayName(0x0C07).GetString(), "Deutsch");

    // The built-in texts are English.
    language->LoadBuiltInLanguage();
    for (const CLanguageMenuEntry& entry : language->BuildLanguageMenu())
        EXPECT_EQ(entry.checked, entry.label.Equals("English")) << entry.label.GetString();
}

TEST_F(CUiLanguageTest, SwitchingStoresTheChoiceAndSaysSoInTheChosenLanguageKeepingTheTextsInUse)
{
    WriteStandardPacks();
    auto language = MakeLanguage(Languages());
    ASSERT_TRUE(language->TryLanguage(kGerman));
    std::vector<LangId> installed;
    // EnumLanguages gives the ids in menu order, so menu index 2 is French.
    language->EnumLanguages(installed);
    ASSERT_EQ(installed, (std::vector<LangId>{kGerman, kEnglish, kFrench}));

    // OnSwitchLanguage takes a menu index. It stores French in the profile and shows the restart
    // notice from the French pack, not from the German texts in use.
    language->OnSwitchLanguage(2);
    EXPECT_EQ(m_profile.GetInt(CUiLanguage::kProfileSection, CUiLanguage::kProfileEntry, 0), kFrench);
    ASSERT_EQ(m_messages.Texts().size(), 1u);
    EXPECT_EQ(m_messages.Texts()[0], "Red\xC3\xA9marrez");
    EXPECT_EQ(m_messages.Styles()[0] & kMessageBoxIconMask, kMessageBoxIconInformation);
    EXPECT_EQ(language->GetCurrentLanguage(), kGerman) << "the switch takes effect at the next start";
    EXPECT_STREQ(LoadResourceString(kIdsIdleMessage).GetString(), "Bereit");

    // English has no text of its own: the built-in one says it.
    language->OnSwitchLanguage(1);
    EXPECT_EQ(m_messages.Texts().back(), "Please restart Quenlark");
    // Index 7 is past the three entries: nothing is shown, and the reload below shows that the
    // stored English stays.
    language->OnSwitchLanguage(7);
    EXPECT_EQ(m_messages.Texts().size(), 2u);

    language.reset();
    language = MakeLanguage(Languages());
    // A fresh instance picks the stored English, whose empty pack leaves every text built in.
    language->LoadBestLanguage();
    EXPECT_EQ(language->GetCurrentLanguage(), kEnglish);
    EXPECT_STREQ(LoadResourceString(kIdsIdleMessage).GetString(), "Ready");
}

TEST_F(CUiLanguageTest, APackIsReadWholeBeforeItReplacesTheOneInUseAndTheBuiltInTextsComeBackWhole)
{
    WriteStandardPacks();
    // The French pack is cut off inside an element, so loading it must fail as a whole.
    m_dir.Write("languages/fra/strings.xml", "<strings language=\"1036\"><string id=\"57345\">cut");
    auto language = MakeLanguage(Languages());
    ASSERT_TRUE(language->LoadLanguagePack(kGerman));
    const CUtf8String german = language->GetPackFolder();

    // The failed load leaves German fully in place: the id, the folder and the texts.
    EXPECT_FALSE(language->LoadLanguagePack(kFrench));
    EXPECT_EQ(language->GetCurrentLanguage(), kGerman);
    EXPECT_STREQ(language->GetPackFolder().GetString(), german.GetString());
    EXPECT_STREQ(LoadResourceString(kIdsIdleMessage).GetString(), "Bereit");

    // Going back to the built-in texts restores every one, including those the German pack had
    // replaced.
    language->LoadBuiltInLanguage();
    EXPECT_EQ(language->GetCurrentLanguage(), 0);
    EXPECT_TRUE(language->GetPackFolder().IsEmpty());
    EXPECT_STREQ(LoadResourceString(kIdsIdleMessage).GetString(), "Ready");
    EXPECT_STREQ(LoadResourceString(kIdsRestartToSwitchLanguage).GetString(), "Please restart Quenlark");
    EXPECT_TRUE(language->LoadLanguagePack(kGerman)) << "and a pack loads again after that";
}

TEST_F(CUiLanguageTest, ATextWhoseFormatSpecifiersDifferFromTheBuiltInOneStaysEnglish)
{
    // A pack text is dropped when its specifiers differ from the built-in text's: %d where the
    // built-in has %s, an extra %s, none where the built-in has %s, or an id with no built-in
    // text. A matching %s is kept, and %% is no specifier, so that text is kept too.
    WritePack("deu", "1031",
              {
                  {kIdsDownloadFailed, "Herunterladen von %d fehlgeschlagen"},
                  {kIdsConfirmRemove, "'%s' wirklich entfernen? %s"},
                  {kIdsSearchNoResult, "Die Suche ergab keine Treffer."},
                  {kIdsConfirmUnsubscribe, "'%s' wirklich abbestellen?"},
                  {kIdsIdleMessage, "100%% bereit"},
                  {4999, "unbekannt %s"},
              });
    auto language = MakeLanguage(Languages());
    ASSERT_TRUE(language->LoadLanguagePack(kGerman));

    EXPECT_STREQ(FormatResourceString(kIdsDownloadFailed, "http://x/").GetString(),
                 "Failed to download http://x/");
    EXPECT_STREQ(FormatResourceString(kIdsConfirmRemove, "News").GetString(),
                 "Are you sure you want to remove 'News'?");
    EXPECT_STREQ(LoadResourceString(kIdsSearchNoResult).GetString(),
                 "Your search for \"%s\" return 0 result.");
    EXPECT_TRUE(LoadResourceString(4999).IsEmpty());
    EXPECT_STREQ(FormatResourceString(kIdsConfirmUnsubscribe, "News").GetString(),
                 "'News' wirklich abbestellen?");
    // %% stays as written, because LoadResourceString does no formatting.
    EXPECT_STREQ(LoadResourceString(kIdsIdleMessage).GetString(), "100%% bereit");
    // A separate pack object loads the same folder again to report which ids were rejected.
    CUiLanguagePack pack;
    ASSERT_TRUE(pack.Load(language->GetPackFolder()));
    EXPECT_EQ(pack.GetRejected(),
              (std::vector<unsigned>{kIdsDownloadFailed, kIdsConfirmRemove, kIdsSearchNoResult, 4999}));

    struct Case
    {
        const char* text;
        std::vector<std::string> specifiers;
    };
    // Each specifier is returned whole, with its flags, width, precision and length. %% yields
    // none, and a lone % at the end comes back as it is.
    const Case cases[] = {
        {"plain", {}},           {"Code = %08lx\nCode meaning = %s", {"%08lx", "%s"}},
        {"100%% of %d", {"%d"}}, {"%-5.2f|%*d|%lld|%zu", {"%-5.2f", "%*d", "%lld", "%zu"}},
        {"ends in %", {"%"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CUiLanguagePack::GetFormatSpecifiers(c.text), c.specifiers) << c.text;
}
