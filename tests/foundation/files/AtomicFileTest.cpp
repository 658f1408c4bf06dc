/*
 * Tests the whole-file writers WriteFileIfChanged and WriteFileAtomically. Inode tells whether a
 * path was replaced or left untouched, and EntriesIn counts what a write left behind in a folder.
 * The cases cover skipping unchanged content, writing binary content, creating missing parent
 * folders, keeping an existing file's permissions, replacing the target of a link while keeping
 * the link, and reporting failure with a reason while leaving the old file alone.
 */
#include "foundation/files/AtomicFile.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace
{

using quenlark::test::ReadFileText;
using quenlark::test::TempDir;

ino_t Inode(const std::string& path)
{
    struct stat info = {};
    // A failed stat gives 0, so a missing file can never match a real inode.
    return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

std::size_t EntriesIn(const std::string& folder)
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++count;
    return count;
}

TEST(AtomicFileTest, WritesOnlyWhatChangedAndLeavesNothingBehind)
{
    TempDir dir;
    // Both parent folders are missing, so the first write must create deep/er itself.
    const std::string path = dir.File("deep/er/entry.desktop");
    bool written = false;
    // The arguments are the path, the content, the mode for a new file, an optional error output
    // (null here) and a flag that is set when the file was actually replaced.
    ASSERT_TRUE(WriteFileIfChanged(path.c_str(), "one\n", 0666, nullptr, &written));
    EXPECT_TRUE(written);
    EXPECT_EQ(ReadFileText(path), "one\n");
    const ino_t first = Inode(path);

    ASSERT_TRUE(WriteFileIfChanged(path.c_str(), "one\n", 0666, nullptr, &written));
    EXPECT_FALSE(written);
    // An unchanged inode shows that identical bytes leave the file alone.
    EXPECT_EQ(Inode(path), first) << "the same bytes are not written again";

    // The content carries an embedded NUL and is written by its length, four bytes, not up to the
    // first NUL.
    ASSERT_TRUE(WriteFileIfChanged(path.c_str(), std::string_view("tw\0o", 4), 0666, nullptr, &written));
    EXPECT_TRUE(written);
    EXPECT_EQ(ReadFileText(path), std::string("tw\0o", 4));
    EXPECT_EQ(EntriesIn(dir.File("deep/er")), 1u) << "no temporary file is left";
}

TEST(AtomicFileTest, AnExistingFileKeepsItsPermissions)
{
    TempDir dir;
    const std::string path = dir.Write("private.list", "old");
    chmod(path.c_str(), 0600);
    ASSERT_TRUE(WriteFileAtomically(path.c_str(), "new"));
    struct stat info = {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // Without an explicit mode, the existing file keeps its 0600 permission bits after being
    // replaced.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const std::string fresh = dir.File("fresh");
    ASSERT_TRUE(WriteFileAtomically(fresh.c_str(), "x", 0600));
    ASSERT_EQ(stat(fresh.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(AtomicFileTest, ALinkStaysAndItsTargetIsReplaced)
{
    TempDir dir;
    const std::string target = dir.Write("dotfiles/mimeapps.list", "old");
    const std::string link = dir.File("mimeapps.list");
    std::filesystem::create_symlink(target, link);
    ASSERT_TRUE(WriteFileIfChanged(link.c_str(), "new"));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFileText(target), "new");
    EXPECT_EQ(EntriesIn(dir.File("dotfiles")), 1u);
}

TEST(AtomicFileTest, AFailureSaysWhyAndKeepsTheOldFile)
{
    TempDir dir;
    CUtf8String error;
    EXPECT_FALSE(WriteFileAtomically(dir.File("missing/file").c_str(), "x", 0666, &error));
    // The error text includes the system's message for the missing parent folder.
    EXPECT_NE(std::string(error.GetString()).find("No such file or directory"), std::string::npos)
        << error.GetString();

    // A folder standing at the target's name cannot be replaced by a file.
    std::filesystem::create_directory(dir.File("taken"));
    dir.Write("taken/inside", "kept");
    // The target is a non-empty folder, so the final rename cannot put a file in its place.
    EXPECT_FALSE(WriteFileIfChanged(dir.File("taken").c_str(), "x", 0666, &error));
    EXPECT_EQ(ReadFileText(dir.File("taken/inside")), "kept");
    // Only "taken" is left in the temporary folder, so the temporary file was removed after the
    // failed rename.
    EXPECT_EQ(EntriesIn(dir.Path()), 1u) << "the temporary file is removed";

    // A file standing where a folder is needed.
    dir.Write("plain", "p");
    // Here the failure is reported through the error output as well.
    EXPECT_FALSE(WriteFileIfChanged(dir.File("plain/sub/file").c_str(), "x", 0666, &error));
    EXPECT_FALSE(error.IsEmpty());
}

} // namespace
