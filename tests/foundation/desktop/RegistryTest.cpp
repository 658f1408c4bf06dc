/*
 * Tests the registry store against a real file. The fixture points XDG_CONFIG_HOME at a fresh
 * temporary folder, so each test starts with no registry file. The free functions RegWriteString,
 * RegReadString and RegCreateKeyPath work on the default path. Separately constructed
 * CRegistryStore objects then reread that file, which shows that every write reached disk. The
 * cases cover the location of the path, case-insensitive key and value names, the key tree, exact
 * round-tripping of text, whole-file replacement, a corrupt file, an uncreatable folder and
 * concurrent writers in one process.
 */
#include "foundation/desktop/Registry.h"
#include "foundation/desktop/CRegistryStore.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace
{

using quenlark::test::ReadFileText;
using quenlark::test::ScopedEnv;
using quenlark::test::TempDir;

// Points the user's registry at a fresh folder.
class RegistryTest : public testing::Test
{
protected:
    // m_dir is declared before m_config, so it is built first and its Path() exists when the
    // environment is overridden. In reverse, the variable is restored before the folder is
    // removed.
    RegistryTest() : m_config("XDG_CONFIG_HOME", m_dir.Path()) {}

    // This is the path GetDefaultPath must produce while the fixture's XDG_CONFIG_HOME is in
    // force.
    std::string StorePath() const { return m_dir.File("Quenlark/registry.xml"); }

    TempDir m_dir;

private:
    ScopedEnv m_config;
};

TEST_F(RegistryTest, StoreLivesInTheConfigFolder)
{
    EXPECT_STREQ(CRegistryStore::GetDefaultPath().GetString(), StorePath().c_str());
    // A relative XDG_CONFIG_HOME is ignored, as is an unset one.
    ScopedEnv home("HOME", "/home/someone");
    // Both a relative and an empty XDG_CONFIG_HOME fall back to HOME followed by /.config. The
    // loop's ScopedEnv overrides the fixture's value and puts it back after each pass.
    for (const char* config : {"relative/config", ""})
    {
        ScopedEnv env("XDG_CONFIG_HOME", std::string(config));
        EXPECT_STREQ(CRegistryStore::GetDefaultPath().GetString(),
                     "/home/someone/.config/Quenlark/registry.xml");
    }
}

TEST_F(RegistryTest, WrittenStringsAreReadBackByAnotherStore)
{
    // An empty value name stands for the key's default value.
    ASSERT_TRUE(RegWriteString(RegistryRoot::ClassesRoot, u".rss", u"", u"rssfile"));
    ASSERT_TRUE(RegWriteString(RegistryRoot::ClassesRoot, u".rss", u"Content Type", u"text/xml"));
    ASSERT_TRUE(RegWriteString(RegistryRoot::ClassesRoot, u"rssfile\\Shell\\open\\command", u"",
                               u"\"/opt/q/Quenlark\" \"%1\""));

    // A second store opened on the file itself sees these values, so each RegWriteString must have
    // saved before returning.
    CRegistryStore other(StorePath().c_str());
    RegistryKey key;
    // Lookups ignore case in key paths (".RSS", "shell") and in value names ("content type").
    ASSERT_TRUE(other.OpenKey(RegistryRoot::ClassesRoot, u".RSS", key)) << "key names ignore case";
    std::u16string text;
    ASSERT_TRUE(RegReadString(key, u"", text));
    EXPECT_EQ(text, u"rssfile");
    ASSERT_TRUE(RegReadString(key, u"content type", text));
    EXPECT_EQ(text, u"text/xml");
    ASSERT_TRUE(RegReadString({RegistryRoot::ClassesRoot, u"rssfile\\shell\\open\\command"}, u"", text));
    EXPECT_EQ(text, u"\"/opt/q/Quenlark\" \"%1\"");

    EXPECT_FALSE(RegReadString(key, u"missing", text));
    // A failed read clears the output, so "text/xml" from the previous read cannot be mistaken for
    // a result.
    EXPECT_TRUE(text.empty()) << "emptied on failure";
    EXPECT_FALSE(other.OpenKey(RegistryRoot::CurrentUser, u".rss", key)) << "roots are separate";
}

TEST_F(RegistryTest, DataSizeCountsTwoBytesPerUnitWithoutTerminator)
{
    ASSERT_TRUE(RegWriteString(RegistryRoot::CurrentUser, u"Software\\Test", u"v", u"abc"));
    CRegistryStore store;
    std::uint32_t bytes = 0;
    ASSERT_TRUE(store.GetValueSize({RegistryRoot::CurrentUser, u"Software\\Test"}, u"v", bytes));
    // "abc" is three UTF-16 units at two bytes each, which gives 6, and no terminator is counted.
    EXPECT_EQ(bytes, 6u);
    EXPECT_FALSE(store.GetValueSize({RegistryRoot::CurrentUser, u"Software\\Test"}, u"w", bytes));
}

TEST_F(RegistryTest, KeysExistWithTheirParentsAndGoWithTheirSubtree)
{
    CRegistryStore store;
    RegistryKey key;
    // Leading, doubled and trailing backslashes are dropped, so this single call creates a, a\b
    // and a\b\c. The empty path then opens the root, and the opened key reports the normalised
    // path "a\b\c".
    ASSERT_TRUE(RegCreateKeyPath(RegistryRoot::CurrentUser, u"\\a\\\\b\\c\\"));
    for (const char16_t* path : {u"", u"a", u"A\\b", u"a\\b\\c"})
        EXPECT_TRUE(store.OpenKey(RegistryRoot::CurrentUser, path, key)) << CUtf8String(path).GetString();
    EXPECT_EQ(key.path, u"a\\b\\c");
    // "ab" must not match by prefix against "a" or "a\b"; only whole path parts count.
    for (const char16_t* path : {u"a\\x", u"a\\b\\c\\d", u"ab"})
        EXPECT_FALSE(store.OpenKey(RegistryRoot::CurrentUser, path, key)) << CUtf8String(path).GetString();

    // SetString does not create a missing key.
    EXPECT_FALSE(store.SetString({RegistryRoot::CurrentUser, u"a\\x"}, u"v", u"t")) << "no such key";
    ASSERT_TRUE(store.SetString({RegistryRoot::CurrentUser, u"a"}, u"v", u"t"));
    // Deleting a\b also removes its child c but leaves a. A second delete of a\b fails, and the
    // root cannot be deleted.
    ASSERT_TRUE(store.DeleteKey(RegistryRoot::CurrentUser, u"A\\B"));
    EXPECT_FALSE(store.OpenKey(RegistryRoot::CurrentUser, u"a\\b\\c", key));
    EXPECT_TRUE(store.OpenKey(RegistryRoot::CurrentUser, u"a", key));
    EXPECT_FALSE(store.DeleteKey(RegistryRoot::CurrentUser, u"a\\b"));
    EXPECT_FALSE(store.DeleteKey(RegistryRoot::CurrentUser, u""));

    std::u16string text;
    // `key` was last opened as "a", the key that holds value v; the value name is matched
    // regardless of case.
    ASSERT_TRUE(store.GetString(key, u"V", text));
    EXPECT_EQ(text, u"t");
    ASSERT_TRUE(store.DeleteValue(key, u"v"));
    EXPECT_FALSE(store.GetString(key, u"v", text));
    EXPECT_FALSE(store.DeleteValue(key, u"v"));
}

TEST_F(RegistryTest, AnyTextSurvivesTheFile)
{
    // These texts cover characters that are special in XML, control characters, U+FFFF, an
    // unpaired surrogate and a real surrogate pair. Each must come back from the file unit for
    // unit.
    const std::u16string texts[] = {
        u"",
        u"  padded  ",
        u"tab\there\r\nnew line <&>\"'",
        u"control \x01 and \xFFFF",
        std::u16string(u"lone ") + char16_t(0xD800) + u" surrogate",
        u"pair \U0001F600 and \u00E9",
    };
    CRegistryStore writer(StorePath().c_str());
    RegistryKey key;
    ASSERT_TRUE(writer.CreateKey(RegistryRoot::CurrentUser, u"Texts", key));
    for (std::size_t i = 0; i < std::size(texts); ++i)
        ASSERT_TRUE(writer.SetString(key, u"v" + std::u16string(1, char16_t(u'0' + i)), texts[i])) << i;
    CRegistryStore reader(StorePath().c_str());
    for (std::size_t i = 0; i < std::size(texts); ++i)
    {
        std::u16string text;
        ASSERT_TRUE(reader.GetString(key, u"v" + std::u16string(1, char16_t(u'0' + i)), text)) << i;
        EXPECT_EQ(text, texts[i]) << i;
    }
}

TEST_F(RegistryTest, ChangesReplaceTheFileWholeAndLeaveNothingBehind)
{
    ASSERT_TRUE(RegWriteString(RegistryRoot::CurrentUser, u"k", u"first", u"1"));
    struct stat before
    {
    };
    ASSERT_EQ(stat(StorePath().c_str(), &before), 0);
    ASSERT_TRUE(RegWriteString(RegistryRoot::CurrentUser, u"k", u"second", u"2"));
    struct stat after
    {
    };
    ASSERT_EQ(stat(StorePath().c_str(), &after), 0);
    // A new inode shows the file was replaced by rename instead of being rewritten in place, so a
    // reader never sees a half-written file.
    EXPECT_NE(before.st_ino, after.st_ino) << "a new file renamed into place, not rewritten in place";

    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_dir.File("Quenlark")))
        names.push_back(entry.path().filename());
    // Only registry.xml remains in the folder, so no temporary or side file outlives a save.
    EXPECT_EQ(names, std::vector<std::string>{"registry.xml"});
    EXPECT_NE(ReadFileText(StorePath()).find("second"), std::string::npos);
}

TEST_F(RegistryTest, UnreadableFileIsMovedAsideNotOverwritten)
{
    // The truncated XML cannot be parsed.
    m_dir.Write("Quenlark/registry.xml", "<Registry><Key");
    ASSERT_TRUE(RegWriteString(RegistryRoot::CurrentUser, u"k", u"v", u"fresh"));
    // The unparsable file is kept next to the store with the ".broken" suffix, and a fresh store
    // holding the new value takes its place.
    EXPECT_EQ(ReadFileText(StorePath() + ".broken"), "<Registry><Key");
    std::u16string text;
    ASSERT_TRUE(RegReadString({RegistryRoot::CurrentUser, u"k"}, u"v", text));
    EXPECT_EQ(text, u"fresh");
}

TEST_F(RegistryTest, WritesFailWhenTheStoreCannotBeCreated)
{
    // A regular file stands where the configuration folder should be, so the store's folder cannot
    // be created beneath it, and both writing calls must report failure.
    const std::string blocker = m_dir.Write("not-a-folder", "x");
    ScopedEnv config("XDG_CONFIG_HOME", blocker);
    EXPECT_FALSE(RegWriteString(RegistryRoot::CurrentUser, u"k", u"v", u"t"));
    EXPECT_FALSE(RegCreateKeyPath(RegistryRoot::CurrentUser, u"k"));
}

TEST_F(RegistryTest, ConcurrentWritersInOneProcessLoseNothing)
{
    constexpr int kThreads = 6;
    constexpr int kValues = 8;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
    {
        // Six threads write eight distinct values into one shared key. The names run from t0v0 to
        // t5v7 and stay single-digit because both counts are below ten.
        writers.emplace_back([t] {
            for (int v = 0; v < kValues; ++v)
            {
                const std::u16string name = u"t" + std::u16string(1, char16_t(u'0' + t)) + u"v" +
                                            std::u16string(1, char16_t(u'0' + v));
                EXPECT_TRUE(RegWriteString(RegistryRoot::CurrentUser, u"Shared", name, name));
            }
        });
    }
    for (std::thread& writer : writers)
        writer.join();
    CRegistryStore store;
    int found = 0;
    for (int t = 0; t < kThreads; ++t)
    {
        for (int v = 0; v < kValues; ++v)
        {
            const std::u16string name =
                u"t" + std::u16string(1, char16_t(u'0' + t)) + u"v" + std::u16string(1, char16_t(u'0' + v));
            std::u16string text;
            // Each present value with the right text adds one. Reaching 6 × 8 = 48 means no
            // thread's save overwrote values saved by another.
            found += store.GetString({RegistryRoot::CurrentUser, u"Shared"}, name, text) && text == name;
        }
    }
    EXPECT_EQ(found, kThreads * kValues);
}

} // namespace
