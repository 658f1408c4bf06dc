/*
 * Checks the clipboard helpers against CMemoryClipboard installed as the clipboard port.
 * GetClipboardText prefers Unicode text to narrow text and returns UTF-8, SetClipboardText
 * replaces everything with Unicode text, and a clipboard that is already open elsewhere is neither
 * read, written nor closed. The fixture installs its memory clipboard on construction and puts the
 * previous port back on destruction, so no test leaves its port installed.
 */
#include "foundation/desktop/Clipboard.h"
#include "foundation/desktop/CMemoryClipboard.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace
{

// Installs a fresh in-process clipboard for one test and puts the previous port back.
class ClipboardTest : public testing::Test
{
protected:
    // m_clipboard is declared before m_previous, so it is constructed before its address is
    // installed.
    ClipboardTest() : m_previous(InstallClipboardPort(&m_clipboard)) {}
    ~ClipboardTest() override { InstallClipboardPort(m_previous); }

    CMemoryClipboard m_clipboard;

private:
    IClipboardPort* m_previous;
};

TEST_F(ClipboardTest, UnicodeTextWinsOverNarrowText)
{
    struct Case
    {
        const char* what;
        std::optional<std::string> narrow;
        std::optional<std::u16string> unicode;
        const char* expected;
    };
    const Case cases[] = {
        {"empty", std::nullopt, std::nullopt, ""},
        {"narrow only", "plain text", std::nullopt, "plain text"},
        {"unicode only", std::nullopt, u"Gr\u00FC\u00DFe \u20AC",
         "Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x82\xAC"},
        {"both", "narrow", u"unicode", "unicode"},
    };
    for (const Case& c : cases)
    {
        m_clipboard.Clear();
        if (c.narrow)
            m_clipboard.SetNarrowText(*c.narrow);
        if (c.unicode)
            m_clipboard.SetUnicodeText(*c.unicode);
        // Starting from "stale" shows the output is overwritten, with empty text when nothing is
        // available.
        CUtf8String out("stale");
        GetClipboardText(out);
        EXPECT_STREQ(out.GetString(), c.expected) << c.what;
        // Text counts as available when either format is present.
        EXPECT_EQ(IsClipboardTextAvailable(), c.narrow || c.unicode) << c.what;
        EXPECT_FALSE(m_clipboard.IsOpen()) << c.what << ": closed again after use";
    }
}

TEST_F(ClipboardTest, SetReplacesEverythingWithUnicodeText)
{
    m_clipboard.SetNarrowText("old narrow");
    CUtf8String target;
    const CUtf8String text("http://example.org/f\xC3\xBC\x72");
    SetClipboardText(target, text);
    EXPECT_STREQ(target.GetString(), text.GetString());
    // The narrow text set beforehand is gone after the set.
    EXPECT_FALSE(m_clipboard.IsFormatAvailable(IClipboardPort::TextFormat::Narrow));
    std::u16string unicode;
    ASSERT_TRUE(m_clipboard.GetUnicodeText(unicode));
    EXPECT_EQ(unicode, u"http://example.org/f\u00FCr");
    CUtf8String back;
    GetClipboardText(back);
    EXPECT_STREQ(back.GetString(), text.GetString());
    EXPECT_FALSE(m_clipboard.IsOpen());
}

TEST_F(ClipboardTest, AClipboardHeldElsewhereIsLeftAlone)
{
    m_clipboard.SetUnicodeText(u"theirs");
    // Opening the clipboard here plays the other holder; the helpers must not open it again.
    ASSERT_TRUE(m_clipboard.Open()); // another user holds it

    CUtf8String out("stale");
    GetClipboardText(out);
    EXPECT_STREQ(out.GetString(), "");

    CUtf8String target("before");
    SetClipboardText(target, CUtf8String("mine"));
    // The failed set leaves the target unchanged.
    EXPECT_STREQ(target.GetString(), "before");
    EXPECT_TRUE(m_clipboard.IsOpen()) << "the other user's hold is not released";
    m_clipboard.Close();

    GetClipboardText(out);
    EXPECT_STREQ(out.GetString(), "theirs");
}

TEST(ClipboardPortTest, InstallingNullGoesBackToTheBuiltInClipboard)
{
    CMemoryClipboard mine;
    IClipboardPort* builtIn = InstallClipboardPort(&mine);
    EXPECT_EQ(&GetClipboardPort(), &mine);
    // InstallClipboardPort returns the previous port; passing null installs the built-in port
    // again.
    EXPECT_EQ(InstallClipboardPort(nullptr), &mine);
    EXPECT_EQ(&GetClipboardPort(), builtIn);
}

} // namespace
