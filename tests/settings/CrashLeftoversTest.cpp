/*
 * Tests RemoveCrashLeftovers on a data folder built inside a temporary directory. The fixture
 * points QUENLARK_DOCUMENTS_DIR at the temporary "Documents" folder before CConfig is built, and
 * the data folder of these tests sits under it. Put writes named files and backdates them, so a
 * test can lay out what a crash leaves beside look-alike files that must survive. The tests check
 * the count returned, which files remain, that a second run removes nothing, and that without a
 * usable data folder nothing happens.
 */
#include "settings/CrashLeftovers.h"

#include "foundation/xml/CXercesPlatformGuard.h"
#include "settings/CConfig.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace
{

namespace fs = std::filesystem;
using quenlark::test::ReadFileText;
using quenlark::test::ScopedEnv;
using quenlark::test::TempDir;

// The fetch cases use 25 hours to stand past a day and 1 hour to stand well inside it.
constexpr std::time_t kHour = 60 * 60;

class CrashLeftoversTest : public ::testing::Test
{
protected:
    // Put and the existence checks both build paths here, so they always name the same file.
    std::string Data(const std::string& name) const { return m_dir.File("Documents/Quenlark/" + name); }

    // A file in the data folder, last written `age` seconds ago.
    void Put(const std::string& name, std::time_t age = 0) const
    {
        const std::string path = Data(name);
        // Names nest several folders deep, such as the channel folder of a library, so the parents
        // are made first.
        fs::create_directories(fs::path(path).parent_path());
        // The content is the name itself, so a later check can tell which file ended up where by
        // reading its text.
        m_dir.Write("Documents/Quenlark/" + name, name);
        // Access and modification times are both set to `age` seconds before now, with zero
        // nanoseconds.
        const timespec when[2] = {{std::time(nullptr) - age, 0}, {std::time(nullptr) - age, 0}};
        // A failed assertion only leaves Put; the test body goes on and reports the name streamed
        // here.
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), when, 0), 0) << name;
    }

    // Members are built in declaration order and destroyed in reverse, so this guard is up before
    // the configuration exists and outlives it.
    CXercesPlatformGuard m_guard;
    TempDir m_dir;
    // Must follow m_dir, whose path it uses, and precede m_config, so the configuration sees the
    // variable when it is built.
    ScopedEnv m_documents{"QUENLARK_DOCUMENTS_DIR", m_dir.File("Documents")};
    std::unique_ptr<CConfig> m_config = std::make_unique<CConfig>(m_dir.File("program").c_str());
};

TEST_F(CrashLeftoversTest, RemovesWhatACrashLeftAndNothingElse)
{
    // Three distinct 32-digit lower-case hex names for fetch files, and a 40-digit one for torrent
    // resume files.
    const std::string md5 = "0123456789abcdef0123456789abcdef";
    const std::string other = "fedcba9876543210fedcba9876543210";
    const std::string third = "00112233445566778899aabbccddeeff";
    const std::string hash = "0123456789abcdef0123456789abcdef01234567";
    const std::string channel = "library/My Archive/Weekly Show/";
    // Example from the fetch cases: temp/<md5> at 25 hours with its marker at 30 goes by the
    // 25-hour half and is removed, while temp/<third> at 1 hour with its marker at 48 goes by the
    // 1-hour half and both stay.
    const struct
    {
        std::string name;
        std::time_t age;
        bool removed;
    } cases[] = {
        // An interrupted compaction; one whose copy a connection holds open stays.
        {"subscription/temp0.mdb", 0, true},
        {"subscription/temp12.mdb", 0, true},
        {"subscription/temp12.mdb-journal", 0, true},
        {"subscription/temp3.mdb", 0, false},
        {"subscription/temp3.ldb", 0, false},
        {"subscription/temp.mdb", 0, false},
        {"subscription/temp01.mdb", 0, false},
        {"subscription/temp-1.mdb", 0, false},
        {"subscription/Temp1.mdb", 0, false},
        {"subscription/temp1.mdb.bak", 0, false},
        {"subscription/user0.mdb", 0, false},
        // Interrupted saves.
        {".config.xml.89abcdef.tmp", 0, true},
        {".auth.xml.00000000.tmp", 0, true},
        {".download.tmp.deadbeef.tmp", 0, true},
        {"download.tmp", 0, true},
        {"download.xml", 0, false},
        {"subscription/.config.xml.0a1b2c3d.tmp", 0, true},
        {"cache/.directory.xml.12345678.tmp", 0, true},
        {"torrent/" + hash + ".resume.tmp", 0, true},
        {"torrent/" + hash + ".resume", 0, false},
        {"torrent/" + hash + ".torrent", 0, false},
        {".config.xml.89ABCDEF.tmp", 0, false},
        {".config.xml.1234567.tmp", 0, false},
        {"config.xml.89abcdef.tmp", 0, false},
        {"..89abcdef.tmp", 0, false},
        {"notes.tmp", 0, false},
        // Fetches: a day old with their markers, or a marker alone; a pair goes by its younger half.
        {"temp/" + md5, 25 * kHour, true},
        {"temp/" + md5 + ".part-url", 30 * kHour, true},
        {"temp/" + md5 + ".2", 25 * kHour, true},
        {"temp/" + other + ".part-url", 48 * kHour, true},
        {"temp/" + third, 1 * kHour, false},
        {"temp/" + third + ".part-url", 48 * kHour, false},
        {"temp/" + other + ".0", 48 * kHour, false},
        {"temp/" + md5.substr(1), 48 * kHour, false},
        {"temp/notes.txt", 48 * kHour, false},
        {"temp/" + md5 + "x", 48 * kHour, false},
        {"temp/" + other + "/episode.mp3", 48 * kHour, false},
        {"temp/" + other + "/episode.mp3.part-url", 48 * kHour, false},
        {"icons/" + md5 + ".ico.part-4242-7", 25 * kHour, true},
        {"icons/" + md5 + ".ico.part-4242-7.part-url", 25 * kHour, true},
        {"icons/" + other + ".part-17-1", 25 * kHour, true},
        {"icons/" + third + ".png.part-17-2", 1 * kHour, false},
        {"icons/" + md5 + ".ico", 48 * kHour, false},
        {"icons/" + md5 + ".toolong.part-1-1", 48 * kHour, false},
        {channel + "." + md5 + ".html.Ab3dE9", 25 * kHour, true},
        {channel + "." + md5 + ".html.Ab3dE9.part-url", 25 * kHour, true},
        {"library/My Archive/." + other + ".html.x0x0x0", 25 * kHour, true},
        {channel + "." + other + ".html.Zz9Zz9", 1 * kHour, false},
        {channel + md5 + ".html", 48 * kHour, false},
        // A user's own files of such names in other folders.
        {"library/My Music/temp0.mdb", 0, false},
        {"library/My Download/.config.xml.89abcdef.tmp", 0, false},
        {"library/My Download/download.tmp", 0, false},
        {"library/My Download/" + md5, 48 * kHour, false},
        {"library/" + md5 + ".ico.part-4242-7", 48 * kHour, false},
        {"icons/." + md5 + ".html.Ab3dE9", 48 * kHour, false},
    };
    // Counts the cases marked removed, which is what the run must report.
    int expected = 0;
    for (const auto& c : cases)
    {
        Put(c.name, c.age);
        expected += c.removed ? 1 : 0;
    }
    // Links and folders of such names are not files of ours, and what a link points at stays.
    fs::create_symlink(Data("library/My Music/temp0.mdb"), Data("subscription/temp7.mdb"));
    // A folder named like a compaction copy, which must be neither removed nor counted.
    fs::create_directories(Data("subscription/temp8.mdb"));

    // The symlink and the folder add nothing to the count.
    EXPECT_EQ(RemoveCrashLeftovers(*m_config), expected);
    for (const auto& c : cases)
    {
        // Each case either exists or not as its flag says; the name is printed when one differs.
        EXPECT_EQ(!fs::exists(Data(c.name)), c.removed) << c.name;
    }
    EXPECT_TRUE(fs::is_symlink(Data("subscription/temp7.mdb")));
    EXPECT_TRUE(fs::is_directory(Data("subscription/temp8.mdb")));
    // Everything removable went on the first run, so a second run finds nothing.
    EXPECT_EQ(RemoveCrashLeftovers(*m_config), 0);
}

// The first save of the download list stopped between its two renames: the complete list is put in
// place rather than lost.
TEST_F(CrashLeftoversTest, ADownloadListSavedOnlyAsItsTemporaryIsPutInPlace)
{
    // Only the temporary exists; there is no download.xml yet.
    Put("download.tmp");
    // Putting the list in place is not counted as a removal.
    EXPECT_EQ(RemoveCrashLeftovers(*m_config), 0);
    EXPECT_FALSE(fs::exists(Data("download.tmp")));
    // The text Put wrote into download.tmp is now the content of download.xml.
    EXPECT_EQ(ReadFileText(Data("download.xml")), "download.tmp");
}

TEST(CrashLeftoversWithoutDataFolderTest, DoesNothing)
{
    CXercesPlatformGuard guard;
    TempDir dir;
    // A plain file named Documents, so no data folder can exist beneath it.
    dir.Write("Documents", "a file where the folder should be");
    ScopedEnv documents("QUENLARK_DOCUMENTS_DIR", dir.File("Documents"));
    CConfig config(dir.File("program").c_str());
    // Precondition: the configuration ended up with an empty data folder path.
    ASSERT_TRUE(config.GetDataFolder().GetPath().IsEmpty());
    EXPECT_EQ(RemoveCrashLeftovers(config), 0);
}

} // namespace
