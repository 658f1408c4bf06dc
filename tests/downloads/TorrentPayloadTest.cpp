/*
 * Tests for the two torrent payload helpers: DeleteTorrentPayload, which removes a named file or
 * folder from the torrent folder, and GetTorrentPayloadPath, which builds that name's path. SetUp
 * places a file outside the folder and two symbolic links inside it that point out. Each refused
 * name must return false and leave that outside file in place. Plain names inside the folder must
 * be deleted along with their contents, and a name that is absent counts as success.
 */
#include <gtest/gtest.h>

#include "downloads/TorrentPayload.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using quenlark::test::TempDir;

namespace
{

class TorrentPayloadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(m_folder);
        fs::create_directories(m_outside);
        std::ofstream(m_outside + "/keep.mp3") << "keep";
        // Both links live inside the folder but lead outside it, so a name that follows either one
        // would reach keep.mp3.
        fs::create_symlink(m_outside, m_folder + "/linked-folder");
        fs::create_symlink(m_outside + "/keep.mp3", m_folder + "/linked-file");
    }

    TempDir m_dir;
    // These initialisers run in declaration order, after m_dir, and m_torrentFolder needs m_folder
    // to be set first.
    std::string m_folder = m_dir.File("torrent");
    std::string m_outside = m_dir.File("outside");
    CDiskFile m_torrentFolder{m_folder.c_str()};
};

TEST_F(TorrentPayloadTest, NamesThatLeaveTheFolderOrPassThroughALinkAreRefusedAndNothingOutsideChanges)
{
    const std::string absolute = m_outside;
    // "sub/file.mp3" stays inside the folder but is still refused, so a name with a separator is
    // not accepted. The empty name, "." and ".." are refused as well.
    for (const char* name : {"../outside", "a/../../outside", absolute.c_str(), "", ".", "..", "sub/file.mp3",
                             "linked-folder", "linked-file"})
    {
        SCOPED_TRACE(name);
        EXPECT_FALSE(DeleteTorrentPayload(m_torrentFolder, name));
        EXPECT_TRUE(fs::exists(m_outside + "/keep.mp3"));
    }
    // The links are left in place, not only their targets.
    EXPECT_TRUE(fs::is_symlink(m_folder + "/linked-folder"));
    EXPECT_TRUE(fs::is_symlink(m_folder + "/linked-file"));

    CDiskFile path;
    EXPECT_FALSE(GetTorrentPayloadPath(m_torrentFolder, "../outside", path));
    // A default CDiskFile has no folder, so no payload path is given for any name.
    EXPECT_FALSE(GetTorrentPayloadPath(CDiskFile(), "Episode", path)) << "no torrent folder, no payload";
}

TEST_F(TorrentPayloadTest, APlainFileOrFolderInsideIsDeletedAndAMissingOneIsNoFailure)
{
    fs::create_directories(m_folder + "/Show/extras");
    std::ofstream(m_folder + "/Show/extras/ep1.mp3") << "x";
    std::ofstream(m_folder + "/Single.mp3") << "x";

    // "Show" holds a nested folder with a file in it, and all of it goes.
    EXPECT_TRUE(DeleteTorrentPayload(m_torrentFolder, "Show"));
    EXPECT_TRUE(DeleteTorrentPayload(m_torrentFolder, "Single.mp3"));
    EXPECT_TRUE(DeleteTorrentPayload(m_torrentFolder, "Never There"));
    EXPECT_FALSE(fs::exists(m_folder + "/Show"));
    EXPECT_FALSE(fs::exists(m_folder + "/Single.mp3"));

    CDiskFile path;
    ASSERT_TRUE(GetTorrentPayloadPath(m_torrentFolder, "Weekend Show.mp3", path));
    // The name is appended after a "/", with its spaces kept.
    EXPECT_EQ(std::string(path.GetPath().GetString()), m_folder + "/Weekend Show.mp3");
}

} // namespace
