#include "ui/core/items/CSearchHistory.h"
#include "ui/core/browser/SearchBoxEditing.h"

#include "foundation/desktop/Clipboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

std::vector<std::string> Entries(const CSearchHistory& history)
{
    std::vector<std::string> out;
    for (const CUtf8String& entry : history.GetEntries())
        out.emplace_back(entry.GetString());
    return out;
}

// The search box's edit field as the edit commands see it; positions in characters.
class FakeField final : public IEditFieldPort
{
public:
    bool HasFocus() const override { return focus; }
    CUtf8String GetText() const override { return text; }
    void SetText(const CUtf8String& value) override { text = value; }
    bool GetSelection(long& start, long& end) const override
    {
        start = selectionStart;
        end = selectionEnd;
        return readable;
    }
    void SetInsertionPoint(long position) override { caret = position; }

    bool focus = true;
    bool readable = true;
    CUtf8String text;
    long selectionStart = 0;
    long selectionEnd = 0;
    long caret = -1;
};

} // namespace

TEST(CSearchHistoryTest, NewestFirstNoDuplicatesAndFiftyAtMost)
{
    using Entries_ = std::vector<std::string>;
    CSearchHistory history;
    EXPECT_EQ(history.Add(""), -1);
    history.Add("linux");
    history.Add("podcast");
    // The same search again (the box's exact match ignores case) moves to the top, once.
    EXPECT_EQ(history.Add("LINUX"), 0);
    EXPECT_EQ(Entries(history), (Entries_{"LINUX", "podcast"}));

    // The variant with an index: one lower when the removed duplicate stood before it.
    history.Add("radio");
    EXPECT_EQ(history.Add(2, "radio"), 1);
    EXPECT_EQ(Entries(history), (Entries_{"LINUX", "radio", "podcast"}));

    CSearchHistory full;
    for (int n = 1; n <= CSearchHistory::kLimit + 1; ++n)
        full.Add(CUtf8String(("search " + std::to_string(n)).c_str()));
    ASSERT_EQ(full.GetEntries().size(), static_cast<std::size_t>(CSearchHistory::kLimit));
    EXPECT_STREQ(full.GetEntries().front().GetString(), "search 51");
    EXPECT_STREQ(full.GetEntries().back().GetString(), "search 2");
}

TEST(SearchBoxEditingTest, CutCopyAndPasteWorkOnTheSelectionOnlyWhileTheFieldHasTheFocus)
{
    CUtf8String scratch;
    SetClipboardText(scratch, "");
    FakeField field;
    // Positions are characters: the multi-byte letters must not be cut apart.
    field.text = "Gr\xC3\xBC\xC3\x9F"
                 "e aus K\xC3\xB6ln";
    field.selectionStart = 2;
    field.selectionEnd = 5;
    ASSERT_TRUE(CanCutOrCopySearchText(field));
    ASSERT_TRUE(CopySearchText(field));
    CUtf8String clipboard;
    GetClipboardText(clipboard);
    EXPECT_STREQ(clipboard.GetString(), "\xC3\xBC\xC3\x9F"
                                        "e");

    ASSERT_TRUE(CutSearchText(field));
    EXPECT_STREQ(field.text.GetString(), "Gr aus K\xC3\xB6ln");
    EXPECT_EQ(field.caret, 2);

    SetClipboardText(scratch, "\xC3\xA4");
    field.selectionStart = 9;
    field.selectionEnd = 8; // reversed: read as 8..9, the "\xC3\xB6"
    ASSERT_TRUE(PasteIntoSearchText(field));
    EXPECT_STREQ(field.text.GetString(), "Gr aus K\xC3\xA4ln");

    // Nothing selected, no focus, or an unreadable selection: the command goes elsewhere.
    field.selectionStart = field.selectionEnd = 3;
    EXPECT_FALSE(CanCutOrCopySearchText(field));
    EXPECT_FALSE(CopySearchText(field));
    field.focus = false;
    field.selectionEnd = 5;
    EXPECT_FALSE(CanCutOrCopySearchText(field));
    EXPECT_FALSE(CanPasteIntoSearchText(field));
    EXPECT_FALSE(CutSearchText(field));
    EXPECT_FALSE(PasteIntoSearchText(field));
    field.focus = true;
    field.readable = false;
    EXPECT_FALSE(CanCutOrCopySearchText(field));
}
