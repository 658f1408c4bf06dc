/*
 * Checks the helpers behind the file dialogs: the fixed flag set for each dialog kind, the
 * conversion of pipe-separated filters into wildcard lists, the default-extension proposal for
 * saves, and PromptFileName going through a dialog port or through a fallback that cancels.
 */
#include "ui/core/common/FileDialogOptions.h"

#include "tests/support/FakeFileDialog.h"
#include "ui/core/common/IFileDialogPort.h"

#include <gtest/gtest.h>

namespace
{

TEST(FileDialogOptionsTest, FixedFlagsReplaceTheCallersAndTheKindAddsItsSafeguard)
{
    struct Case
    {
        bool open;
        unsigned callerFlags;
        unsigned flags;
    };
    // Whatever flags the caller passes, the result is one fixed value per kind; only an open
    // requires an existing file and only a save asks before overwriting.
    const Case cases[] = {
        {true, 0, 0x180C},
        {true, kOfnFileMustExist | kOfnAllowMultiSelect | kOfnReadOnly, 0x180C},
        {true, kOfnOverwritePrompt, 0x180C},
        {false, 0, 0x080E},
        {false, kOfnFileMustExist | kOfnAllowMultiSelect, 0x080E},
        {false, kOfnOverwritePrompt | kOfnExplorer, 0x080E},
    };
    for (const Case& c : cases)
    {
        const FileDialogOptions options = GetFileDialogOptions(c.open, c.callerFlags);
        EXPECT_EQ(options.flags, c.flags) << c.open << " " << c.callerFlags;
        EXPECT_EQ(options.fileMustExist, c.open);
        EXPECT_EQ(options.confirmOverwrite, !c.open) << "a save never replaces a file unasked";
    }
    // Pinning kFileDialogOsClass here makes any change to its value fail this test.
    EXPECT_EQ(kFileDialogOsClass, 2);
}

TEST(FileDialogOptionsTest, FiltersBecomeWildcards)
{
    struct Case
    {
        const char* filter;
        const char* wildcard;
    };
    // Each filter is a description|pattern pair; blanks around semicolons and empty items are
    // dropped, "*.*" becomes "*", a double pipe or a dangling description ends the list, and a
    // first pair whose pattern holds only blanks and semicolons gives an empty result, the pairs
    // after it dropped too.
    const Case cases[] = {
        // The program's own filters, their texts (and the missing dot of "*xml") as written.
        {"Subscription Outline Files (*.opml; *.xml)|*.opml; *xml|All Files (*.*)|*.*||",
         "Subscription Outline Files (*.opml; *.xml)|*.opml;*xml|All Files (*.*)|*"},
        {"Open Torrent File (*.torrent)|*.torrent|All Files (*.*)|*.*||",
         "Open Torrent File (*.torrent)|*.torrent|All Files (*.*)|*"},
        {"Current Webpage (*.htm; *.html)|*.htm; *html|News/Podcast Feed (*.rss)|*.rss",
         "Current Webpage (*.htm; *.html)|*.htm;*html|News/Podcast Feed (*.rss)|*.rss"},
        {"", ""},
        {"||", ""},
        {"Text|*.txt||Ignored|*.x||", "Text|*.txt"},
        {"Text|*.txt|Dangling", "Text|*.txt"},
        {"Empty| ; |After|*.a", ""},
        {"Blanks|\t*.a ;;*.b\t|", "Blanks|*.a;*.b"},
        {"Gr\xC3\xBC\xC3\x9F"
         "e|*.gr\xC3\xBC",
         "Gr\xC3\xBC\xC3\x9F"
         "e|*.gr\xC3\xBC"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(ConvertFileDialogFilter(c.filter).GetString(), c.wildcard) << c.filter;
}

TEST(FileDialogOptionsTest, SaveDialogsProposeTheDefaultExtension)
{
    struct Case
    {
        bool open;
        const char* name;
        const char* extension;
        const char* proposed;
    };
    // The extension is added only for saves, to a non-empty name whose last component has no dot
    // after its first character, and only when the extension is non-empty; a dot in a folder name
    // such as "u.d" does not count.
    const Case cases[] = {
        {false, "Tech News", "opml", "Tech News.opml"},
        {false, "/home/u/feeds", "opml", "/home/u/feeds.opml"},
        {false, "/home/u.d/feeds", "rss", "/home/u.d/feeds.rss"},
        {false, "feeds.xml", "opml", "feeds.xml"},
        {false, ".hidden", "rss", ".hidden.rss"},
        {false, "", "opml", ""},
        {false, "feeds", "", "feeds"},
        {true, "feeds", "opml", "feeds"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(ProposedFileName(c.open, c.name, c.extension).GetString(), c.proposed) << c.name;
}

TEST(FileDialogOptionsTest, PromptGoesThroughTheFramesDialogAndCancelsWithoutOne)
{
    // path starts with a stale value so the cancelled prompt can be seen to clear it.
    CUtf8String path("stale");
    // With no frame, GetFileDialog(nullptr) yields a fallback dialog that cancels, so
    // PromptFileName returns false.
    EXPECT_FALSE(PromptFileName(GetFileDialog(nullptr), "All|*.*||", /*open=*/true, "rss", path));
    EXPECT_STREQ(path.GetString(), "");

    // The fake answers with a fixed path and records each request it receives, so the test can
    // check what the port was sent.
    quenlark::test::FakeFileDialog fake;
    fake.answer = "/home/u/feeds.opml";
    EXPECT_TRUE(PromptFileName(GetFileDialog(&fake), "Outlines|*.opml||", /*open=*/false, "opml", path));
    EXPECT_STREQ(path.GetString(), "/home/u/feeds.opml");
    ASSERT_EQ(fake.requests.size(), 1u);
    EXPECT_FALSE(fake.requests.back().open);
    // The port gets only kOfnHideReadOnly as its flags and the filter in its raw pipe form, not
    // converted to wildcards.
    EXPECT_EQ(fake.requests.back().flags, kOfnHideReadOnly);
    EXPECT_STREQ(fake.requests.back().filter.GetString(), "Outlines|*.opml||");
    EXPECT_STREQ(fake.requests.back().defaultExtension.GetString(), "opml");
    EXPECT_STREQ(fake.requests.back().fileName.GetString(), "");

    // The fallback is one shared object returned by reference each time, and DoModal on it cancels
    // even a default request.
    EXPECT_EQ(&GetFileDialog(nullptr), &GetFileDialog(nullptr));
    EXPECT_EQ(GetFileDialog(nullptr).DoModal(FileDialogRequest{}, path), kFileDialogCancel);
}

} // namespace
