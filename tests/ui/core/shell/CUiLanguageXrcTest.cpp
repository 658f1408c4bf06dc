/*
 * Tests translating a wxWidgets XRC resource file with a catalogue that pairs English texts with
 * their translations. CollectTexts gathers the translatable words of an XRC file in document
 * order, and LoadCatalogue reads the catalogue. Translate writes a translated copy, reports the
 * texts the catalogue lacks and keeps everything else as it was.
 */
#include "ui/core/shell/CUiLanguageXrc.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace quenlark::test;

TEST(CUiLanguageXrcTest, TranslatesTheWordsOfMenusAndDialogsAndLeavesEverythingElse)
{
    TempDir dir;
    const std::string xrc = dir.Write("dialogs.xrc", R"(<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0">
  <object class="wxMenuBar" name="menu1">
    <object class="wxMenu">
      <label>0</label>
      <object class="wxMenuItem" name="ID2"><label>&amp;Open</label><accel>Ctrl+O</accel><help>Opens</help></object>
    </object>
  </object>
  <object class="wxDialog" name="dialog3">
    <title>Find</title>
    <object class="wxChoice" name="ID4"><content><item>Title</item><item>Ünterwegs</item></content></object>
    <object class="wxSpinCtrl" name="ID5"><value>42</value></object>
    <object class="wxStaticText" name="ID6"><label translate="0">Quenlark</label></object>
    <object class="wxButton" name="ID7"><label>&amp;Open</label><tooltip>Open "it"</tooltip></object>
  </object>
</resource>
)");
    const std::string catalogue = dir.Write("texts.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<texts>
  <text en="&amp;Open">Ö&amp;ffnen</text>
  <text en="Find">Suchen</text>
  <text en="Title">Titel</text>
  <text en="Open &quot;it&quot;">„Es“ öffnen</text>
</texts>
)");
    std::vector<std::string> texts;
    // Collected are labels, help, titles, choice items and tooltips, with entities decoded. The
    // menu's label 0, the accel, the value and the label marked translate=0 are left out, and
    // &Open appears once although it is used twice.
    ASSERT_TRUE(CUiLanguageXrc::CollectTexts(CUtf8String(xrc.c_str()), texts));
    EXPECT_EQ(texts, (std::vector<std::string>{"&Open", "Opens", "Find", "Title", "\xC3\x9Cnterwegs",
                                               "Open \"it\""}));

    CUiLanguageXrc translations;
    ASSERT_TRUE(translations.LoadCatalogue(CUtf8String(catalogue.c_str())));
    std::set<std::string> missing;
    const std::string german = dir.File("german.xrc");
    ASSERT_TRUE(translations.Translate(CUtf8String(xrc.c_str()), CUtf8String(german.c_str()), missing));
    // Each text with no catalogue entry is listed once.
    EXPECT_EQ(missing, (std::set<std::string>{"Opens", "\xC3\x9Cnterwegs"}));
    // The same vector is reused, and the exact match below shows that CollectTexts replaces its
    // contents rather than adding to them.
    ASSERT_TRUE(CUiLanguageXrc::CollectTexts(CUtf8String(german.c_str()), texts));
    EXPECT_EQ(texts,
              (std::vector<std::string>{"\xC3\x96&ffnen", "Opens", "Suchen", "Titel", "\xC3\x9Cnterwegs",
                                        "\xE2\x80\x9E"
                                        "Es\xE2\x80\x9C \xC3\xB6"
                                        "ffnen"}));
    // The written file keeps the untranslated parts word for word, attributes included.
    const std::string text = ReadFileText(german);
    for (const char* kept : {"<accel>Ctrl+O</accel>", "<label>0</label>", "<value>42</value>",
                             "<label translate=\"0\">Quenlark</label>", "name=\"dialog3\""})
        EXPECT_NE(text.find(kept), std::string::npos) << kept;

    // A missing catalogue or a missing source file makes the call fail.
    EXPECT_FALSE(translations.LoadCatalogue(CUtf8String(dir.File("none.xml").c_str())));
    EXPECT_FALSE(translations.Translate(CUtf8String(dir.File("none.xrc").c_str()),
                                        CUtf8String(german.c_str()), missing));
}
