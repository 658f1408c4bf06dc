/*
 * Tests CDiskFile in four groups: path building and splitting, reading and writing through an open
 * object, whole-tree operations, and copying and moving. Small helpers turn a file into its path
 * text, read the current folder, count this process's open descriptors and set a file's times. An
 * object keeps a path and a mode. Open, Read, Write, Seek, Lock and MapView act on the descriptor
 * or view it holds, and Close releases them. Static functions such as ReadRegularFile,
 * CopyFileByPolicy and DeleteDirectoryTree work on paths alone.
 */
#include "foundation/files/CDiskFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using quenlark::test::ReadFileText;
using quenlark::test::TempDir;

namespace
{

std::string PathOf(const CDiskFile& file)
{
    return file.GetPath().GetString();
}

std::string CurrentDirectory()
{
    char buffer[4096];
    // This gives an empty string if getcwd fails, for example when the path is longer than the
    // 4096-byte buffer.
    return ::getcwd(buffer, sizeof buffer) != nullptr ? buffer : "";
}

int OpenDescriptorCount()
{
    int count = 0;
    // The count includes ".", ".." and the descriptor opendir itself holds, so only the difference
    // between two counts means anything.
    if (DIR* dir = ::opendir("/proc/self/fd"))
    {
        while (::readdir(dir) != nullptr)
        {
            ++count;
        }
        ::closedir(dir);
    }
    return count;
}

void SetModifiedTime(const std::string& path, time_t when)
{
    // Access and modification times are both set to `when` seconds. A flag of 0 follows a link to
    // its target.
    struct timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// ---- Paths ----

TEST(CDiskFilePathTest, JoiningPutsExactlyOneSeparator)
{
    // Each row must give the same path through both the two-part constructor and AppendPathPart. A
    // null folder acts like an empty one, and an empty name still adds the separator ("data" + ""
    // gives "data/").
    const struct
    {
        const char* dir;
        const char* name;
        const char* expected;
    } cases[] = {
        {"/data", "x.xml", "/data/x.xml"},
        {"/data", "/x.xml", "/data/x.xml"},
        {"/data/", "x.xml", "/data/x.xml"},
        {"/", "x.xml", "/x.xml"},
        {"", "x.xml", "x.xml"}, // an empty folder never puts the name at the root
        {"", "/x.xml", "x.xml"},
        {nullptr, "x.xml", "x.xml"},
        {"data", "", "data/"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(PathOf(CDiskFile(c.dir, c.name)), c.expected)
            << (c.dir ? c.dir : "(null)") << " + " << c.name;
        CDiskFile appended(c.dir);
        EXPECT_TRUE(appended.AppendPathPart(c.name));
        EXPECT_EQ(PathOf(appended), c.expected);
    }
    // With three parts, a trailing or leading slash still leaves one separator between them, and
    // empty parts add nothing.
    EXPECT_EQ(PathOf(CDiskFile("/a", "b/", "/c")), "/a/b/c");
    EXPECT_EQ(PathOf(CDiskFile("", "", "c")), "c");
    // JoinPathPart returns the joined object, so calls can be chained.
    EXPECT_EQ(PathOf(CDiskFile("/a").JoinPathPart("b").JoinPathPart("c.txt")), "/a/b/c.txt");
}

TEST(CDiskFilePathTest, SplittingIntoFolderAndName)
{
    const struct
    {
        const char* path;
        const char* name;
        bool hasDirectory;
        const char* directory;
    } cases[] = {
        {"/a/b.txt", "b.txt", true, "/a/"}, {"b.txt", "b.txt", false, ""}, {"/b.txt", "b.txt", true, "/"},
        {"/a/", "", true, "/a/"},           {"", "", false, ""},
    };
    for (const auto& c : cases)
    {
        CDiskFile file(c.path);
        // The directory starts as "stale" to show that GetDirectory overwrites it, even when it
        // returns false for a path with no folder.
        CUtf8String directory("stale");
        EXPECT_STREQ(file.GetFileName(), c.name) << c.path;
        // The returned folder keeps its trailing slash, and a file at the root gives "/".
        EXPECT_EQ(file.GetDirectory(directory), c.hasDirectory) << c.path;
        EXPECT_STREQ(directory.GetString(), c.directory) << c.path;
    }

    const struct
    {
        const char* path;
        const char* replaced;
    } replacements[] = {{"/a/b/", "/a/c"}, {"/a/b.txt", "/a/c"}, {"b", "c"}, {"/b", "/c"}};
    // A trailing slash makes the last folder the name, so "/a/b/" becomes "/a/c". A path with no
    // folder has its whole text replaced.
    for (const auto& r : replacements)
    {
        CDiskFile file(r.path);
        EXPECT_TRUE(file.ReplaceFileName("c"));
        EXPECT_EQ(PathOf(file), r.replaced);
    }
}

TEST(CDiskFilePathTest, AttributesAndNameRules)
{
    TempDir dir;
    std::string file = dir.Write("plain.txt", "x");
    std::string hidden = dir.Write(".hidden", "x");

    EXPECT_TRUE(CDiskFile::IsDirectoryPath(dir.Path().c_str()));
    EXPECT_TRUE(CDiskFile::IsDirectoryPath((dir.Path() + "/").c_str()));
    EXPECT_TRUE(CDiskFile::IsDirectoryPath("/"));
    EXPECT_FALSE(CDiskFile::IsDirectoryPath(file.c_str()));
    // A trailing slash after a regular file is refused, and an empty path is neither a folder nor
    // a file.
    EXPECT_FALSE(CDiskFile::IsDirectoryPath((file + "/").c_str()));
    EXPECT_FALSE(CDiskFile::IsDirectoryPath(""));
    EXPECT_TRUE(CDiskFile::IsFilePath(file.c_str()));
    EXPECT_FALSE(CDiskFile::IsFilePath(dir.Path().c_str()));

    // A folder reports a size of 0.
    EXPECT_EQ(CDiskFile::GetFileSizeOfPath(file.c_str()), 1);
    EXPECT_EQ(CDiskFile::GetFileSizeOfPath(dir.Path().c_str()), 0);
    // The time is set in whole seconds and read back through an object built from the same path.
    SetModifiedTime(file, 1000000000);
    EXPECT_EQ(CDiskFile(file.c_str()).GetModifiedTime(), 1000000000);

    // Hidden names (with a leading dot) and missing paths are refused. A path ending in "/." is
    // accepted because it names the folder itself, not a hidden entry.
    EXPECT_TRUE(CDiskFile::IsNormalFilePath(file.c_str()));
    EXPECT_FALSE(CDiskFile::IsNormalFilePath(hidden.c_str()));
    EXPECT_TRUE(CDiskFile::IsNormalFilePath((dir.Path() + "/.").c_str()));
    EXPECT_FALSE(CDiskFile::IsNormalFilePath(dir.File("missing").c_str()));
    EXPECT_TRUE(CDiskFile::IsPlainFilePath(file.c_str()));
    EXPECT_FALSE(CDiskFile::IsPlainFilePath(hidden.c_str()));

    const struct
    {
        const char* path;
        bool executable;
    } programs[] = {{"setup.exe", true},
                    {"/x/SETUP.EXE", true},
                    {"a.exe.txt", false},
                    {"exe", false},
                    {"/x.exe/readme", false}};
    // Only a final ".exe" suffix counts, compared without regard to case. "exe" with no dot,
    // ".exe" followed by more text, and ".exe" in a folder part all fail.
    for (const auto& p : programs)
    {
        EXPECT_EQ(CDiskFile::IsExecutablePath(p.path), p.executable) << p.path;
    }

    const struct
    {
        const char* name;
        const char* safe;
    } names[] = {{"a/b:c?.txt", "abc.txt"}, {"\\*<>|x\"y", "x\"y"}, {"plain", "plain"}, {"", ""}};
    for (const auto& n : names)
    {
        std::vector<char> buffer(n.name, n.name + std::strlen(n.name) + 1);
        CDiskFile::MakeSafeFileName(buffer.data());
        EXPECT_STREQ(buffer.data(), n.safe);
    }
}

TEST(CDiskFilePathTest, ContainedRelativePathsStayInsideTheirFolder)
{
    // Rules from the rows: null, empty and absolute paths are refused, as are "." and ".." parts,
    // doubled or trailing slashes, and anything that climbs out. Dots inside a name such as "..x"
    // or "..." are accepted. A backslash is an ordinary character, so "a\..\b" counts as one part.
    const struct
    {
        const char* path;
        int components; // -1: refused
    } cases[] = {
        {"e1.mp3", 1},
        {"My Music/Show/e1.mp3", 3},
        {"..x/a..b/...", 3}, // dots inside a name are only a name
        {".hidden", 1},
        {nullptr, -1},
        {"", -1},
        {"/etc/passwd", -1},
        {"..", -1},
        {".", -1},
        {"../outside.mp3", -1},
        {"My Music/../../outside.mp3", -1},
        {"a/./b", -1},
        {"a/..", -1},
        {"a//b", -1},
        {"a/", -1},
        {"a\\..\\b", 1}, // a backslash is no separator
    };
    for (const auto& c : cases)
    {
        const char* shown = c.path == nullptr ? "(null)" : c.path;
        // The count is preset to 99 to show that a refusal resets it to 0. The call without an
        // output pointer must give the same answer.
        int components = 99;
        EXPECT_EQ(CDiskFile::IsContainedRelativePath(c.path, &components), c.components > 0) << shown;
        EXPECT_EQ(components, c.components > 0 ? c.components : 0) << shown;
        EXPECT_EQ(CDiskFile::IsContainedRelativePath(c.path), c.components > 0) << shown;
    }
}

TEST(CDiskFilePathTest, AbsoluteForms)
{
    TempDir dir;
    // The temporary folder's own path may pass through a link, so expected results are built from
    // its resolved form.
    char* real = ::realpath(dir.Path().c_str(), nullptr);
    ASSERT_NE(real, nullptr);
    std::string base = real;
    std::free(real);
    dir.Write("sub/f.txt", "x");
    ASSERT_EQ(::symlink((base + "/sub").c_str(), dir.File("link").c_str()), 0);

    const struct
    {
        std::string path;
        std::string absolute;
    } cases[] = {
        {dir.Path() + "/sub/../sub/f.txt", base + "/sub/f.txt"},
        {dir.Path() + "/link/f.txt", base + "/sub/f.txt"}, // the folder's link is resolved
        {dir.Path() + "/link", base + "/sub"},
        {dir.Path() + "/./sub/", base + "/sub"},
    };
    for (const auto& c : cases)
    {
        // The result is a malloc'd string the caller frees with free. A path that does not exist
        // gives null, as checked below.
        char* absolute = CDiskFile::GetAbsolutePath(c.path.c_str());
        ASSERT_NE(absolute, nullptr) << c.path;
        EXPECT_EQ(std::string(absolute), c.absolute);
        std::free(absolute);
    }
    EXPECT_EQ(CDiskFile::GetAbsolutePath(dir.File("missing").c_str()), nullptr);

    // A missing path still has a full form, by text.
    CUtf8String full;
    // GetFullPath folds "." and ".." as text alone, so it succeeds for a path whose folders do not
    // exist.
    EXPECT_TRUE(CDiskFile((base + "/sub/../new/./x.txt").c_str()).GetFullPath(full));
    EXPECT_STREQ(full.GetString(), (base + "/new/x.txt").c_str());
    CDiskFile relative("some/where");
    // MakeAbsolute places the current folder in front of a relative path.
    EXPECT_EQ(std::string(relative.MakeAbsolute()), CurrentDirectory() + "/some/where");
}

// ---- Reading and writing ----

TEST(CDiskFileIoTest, ReadReportsEndOfFileApartFromFailure)
{
    TempDir dir;
    CDiskFile file(dir.Write("f.txt", "abc").c_str());
    char buffer[16];
    unsigned count = sizeof buffer;
    // Reading from an object that is not open fails and sets the count to 0.
    EXPECT_FALSE(file.Read(buffer, &count)); // not open
    EXPECT_EQ(count, 0u);

    ASSERT_TRUE(file.Open());
    EXPECT_FALSE(file.Open()); // already open
    count = sizeof buffer;
    EXPECT_TRUE(file.Read(buffer, &count));
    EXPECT_EQ(count, 3u);
    count = sizeof buffer;
    EXPECT_TRUE(file.Read(buffer, &count));
    // At end of file, Read still succeeds but sets the count to 0xFFFFFFFF and writes a NUL into
    // the buffer. This is what separates end of file from a failed read, which returns false.
    EXPECT_EQ(count, 0xFFFFFFFFu);
    EXPECT_EQ(buffer[0], '\0');
    unsigned char byte = 7;
    EXPECT_FALSE(file.ReadByte(&byte)); // nothing left: not a successful read of a zero
    EXPECT_EQ(byte, 0);
    EXPECT_TRUE(file.Close());
    // A second Close fails because nothing is open.
    EXPECT_FALSE(file.Close());

    // Open checks the path each time it is called: a folder and an empty path are refused, and a
    // missing file opens once it has been created.
    EXPECT_FALSE(CDiskFile(dir.Path().c_str()).Open()); // a folder is not a file to read
    EXPECT_FALSE(CDiskFile("").Open());
    CDiskFile missing(dir.File("missing").c_str());
    EXPECT_FALSE(missing.Open());
    dir.Write("missing", "now here");
    EXPECT_TRUE(missing.Open());
}

TEST(CDiskFileIoTest, WriteModesEmptyOrAppend)
{
    TempDir dir;
    std::string path = dir.Write("f.bin", std::string(100, 'z'));

    CDiskFile append(path.c_str(), CDiskFile::kModeAppend);
    ASSERT_TRUE(append.Open());
    // Append mode writes after the 100 existing bytes, and WriteLine ends the line with "\r\n".
    EXPECT_TRUE(append.WriteLine("tail"));
    append.Close();
    EXPECT_EQ(ReadFileText(path), std::string(100, 'z') + "tail\r\n");

    CDiskFile write(path.c_str(), CDiskFile::kModeWrite);
    ASSERT_TRUE(write.Open());
    // Write mode empties the file as soon as it opens, before anything is written.
    EXPECT_EQ(CDiskFile::GetFileSizeOfPath(path.c_str()), 0);
    // Values read back equal those written, so the same byte order is used in both directions. The
    // 64-bit value is written but not read back.
    EXPECT_TRUE(write.WriteInt32(0x01020304u));
    EXPECT_TRUE(write.WriteByte(0xAB));
    EXPECT_TRUE(write.WriteInt64(0x1122334455667788ull));
    write.Close();

    CDiskFile read(path.c_str());
    ASSERT_TRUE(read.Open());
    unsigned value = 0;
    unsigned char byte = 0;
    EXPECT_TRUE(read.ReadInt32(&value));
    EXPECT_EQ(value, 0x01020304u);
    EXPECT_TRUE(read.ReadByte(&byte));
    EXPECT_EQ(byte, 0xAB);
    unsigned count = 2;
    // Writing through an object opened for reading fails and sets the count to 0.
    EXPECT_FALSE(read.Write("no", &count)); // opened for reading
    EXPECT_EQ(count, 0u);

    // Append mode creates a missing file.
    CDiskFile created(dir.File("new.txt").c_str(), CDiskFile::kModeAppend);
    EXPECT_TRUE(created.Open());
    EXPECT_TRUE(created.Exists());
}

TEST(CDiskFileIoTest, SeekIsClampedToTheEnd)
{
    TempDir dir;
    CDiskFile file(dir.Write("four", "abcd").c_str());
    // Seek on an object that is not open returns 0.
    EXPECT_EQ(file.Seek(1, 0), 0); // not open
    ASSERT_TRUE(file.Open());
    // Origins 0, 1 and 2 measure from the start, the current position and the end, and each result
    // is clamped to 0 to 4. In order: 10 from the start gives 4, 2 gives 2, +1 gives 3, +5 gives
    // 4, −1 from the end gives 3, 0 from the end gives 4, −10 gives 0, and an unknown origin 9
    // returns 0.
    const struct
    {
        long offset;
        int origin;
        long expected;
    } steps[] = {
        {10, 0, 4}, {2, 0, 2}, {1, 1, 3}, {5, 1, 4}, {-1, 2, 3}, {0, 2, 4}, {-10, 0, 0}, {1, 9, 0},
    };
    for (const auto& s : steps)
    {
        EXPECT_EQ(file.Seek(s.offset, s.origin), s.expected) << s.offset << "," << s.origin;
    }
    file.Seek(1, 0);
    char c = 0;
    unsigned count = 1;
    EXPECT_TRUE(file.Read(&c, &count));
    // Reading 'b' after seeking to 1 shows that the clamped position is the one used for reading.
    EXPECT_EQ(c, 'b');
}

TEST(CDiskFileIoTest, ReadLineAndReadAllKeepTheFilePosition)
{
    TempDir dir;
    // ReadLine removes both "\r\n" and "\n" endings, and it returns an empty line as "" rather
    // than null.
    CDiskFile file(dir.Write("lines", "one\r\ntwo\n\nlast").c_str());
    ASSERT_TRUE(file.Open());
    for (const char* expected : {"one", "two", ""})
    {
        char* line = file.ReadLine();
        ASSERT_NE(line, nullptr);
        EXPECT_STREQ(line, expected);
        std::free(line);
    }
    // The line reader reads ahead; what it did not use must still be there for Read.
    char buffer[8] = {};
    // After three lines, the position is at "last", so Read must be served from the bytes ReadLine
    // already buffered.
    unsigned count = 2;
    EXPECT_TRUE(file.Read(buffer, &count));
    EXPECT_STREQ(buffer, "la");
    char* rest = file.ReadLine();
    ASSERT_NE(rest, nullptr);
    EXPECT_STREQ(rest, "st");
    std::free(rest);
    // At end of input, ReadLine returns null.
    EXPECT_EQ(file.ReadLine(), nullptr);

    // Seeking to 4 skips "one\r", so ReadAll returns everything from the lone "\n" to the end and
    // replaces "stale".
    file.Seek(4, 0);
    CUtf8String all("stale");
    EXPECT_TRUE(file.ReadAll(all));
    EXPECT_STREQ(all.GetString(), "\ntwo\n\nlast");
    // When nothing is left, ReadAll fails and leaves the output empty.
    EXPECT_FALSE(file.ReadAll(all)); // nothing left to read
    EXPECT_TRUE(all.IsEmpty());

    // One line of several megabytes is read whole.
    std::string huge(3 * 1024 * 1024 + 17, 'h');
    // The line is just over 3 MiB, and the "\r\n" after it must still end the line so the next
    // call returns "next".
    CDiskFile big(dir.Write("big", huge + "\r\nnext").c_str());
    ASSERT_TRUE(big.Open());
    char* line = big.ReadLine();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(std::strlen(line), huge.size());
    std::free(line);
    line = big.ReadLine();
    EXPECT_STREQ(line, "next");
    std::free(line);
}

// The bounded whole-file read refuses what is not a regular file without waiting on it, and a file
// past its bound, keeping nothing of either.
TEST(CDiskFileIoTest, ReadRegularFileReadsOnlyARegularFileWithinItsBound)
{
    TempDir dir;
    const std::string fifo = dir.File("pipe");
    // A reader opening a FIFO without a writer would block, so refusing it proves that the file
    // type is checked before waiting.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string text(1000, 't');
    // A file exactly at its bound is read, and one byte more fails with EFBIG. A FIFO or a device
    // fails with EINVAL, a folder with EISDIR and a missing path with ENOENT. A zero bound is
    // enough for an empty file.
    const struct
    {
        std::string path;
        std::size_t maxBytes;
        bool read;
        int error;
    } cases[] = {
        {dir.Write("exact", text), 1000, true, 0},
        {dir.Write("empty", ""), 0, true, 0},
        {dir.Write("over", text + "!"), 1000, false, EFBIG},
        {fifo, 1000, false, EINVAL},
        {"/dev/zero", 1000, false, EINVAL},
        {dir.Path(), 1000, false, EISDIR},
        {dir.File("missing"), 1000, false, ENOENT},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        std::string out = "stale";
        // errno is cleared before each call so that the expected code must come from this call.
        // `out` starts as "stale" to show that a success overwrites it and a failure empties it.
        errno = 0;
        EXPECT_EQ(CDiskFile::ReadRegularFile(c.path.c_str(), c.maxBytes, out), c.read);
        if (c.read)
            EXPECT_EQ(out, c.path == cases[0].path ? text : "");
        else
        {
            EXPECT_EQ(errno, c.error);
            EXPECT_TRUE(out.empty());
        }
    }
}

TEST(CDiskFileIoTest, TruncateRefusedWhileReading)
{
    TempDir dir;
    std::string path = dir.Write("t", "0123456789");
    CDiskFile file(path.c_str());
    ASSERT_TRUE(file.Open());
    // Truncate is refused while the object is open for reading. Once the object is closed,
    // Truncate cuts the file on disk by its path.
    EXPECT_FALSE(file.Truncate(4));
    file.Close();
    EXPECT_TRUE(file.Truncate(4)); // closed: the existing file is cut
    EXPECT_EQ(ReadFileText(path), "0123");
    // A negative length and a missing file are both refused.
    EXPECT_FALSE(file.Truncate(-1));
    EXPECT_FALSE(CDiskFile(dir.File("missing").c_str()).Truncate(0));
}

TEST(CDiskFileIoTest, LockConflictsBetweenObjects)
{
    TempDir dir;
    std::string path = dir.Write("locked", "data");
    // Both objects belong to one process, yet their locks still exclude each other, so a lock is
    // held per object, not per process.
    CDiskFile first(path.c_str(), CDiskFile::kModeAppend);
    CDiskFile second(path.c_str(), CDiskFile::kModeAppend);
    // Lock needs an open file.
    EXPECT_FALSE(first.Lock()); // not open
    ASSERT_TRUE(first.Open());
    ASSERT_TRUE(second.Open());

    EXPECT_FALSE(second.IsLocked());
    ASSERT_TRUE(first.Lock());
    EXPECT_TRUE(first.IsLocked());
    // IsLocked reports a lock held by any object, and the holder also sees true.
    EXPECT_TRUE(second.IsLocked());
    EXPECT_FALSE(second.Lock());
    EXPECT_TRUE(first.IsLocked());  // asking did not give the lock away
    CDiskFile reader(path.c_str()); // a reading object takes a shared lock, which the writer's excludes
    ASSERT_TRUE(reader.Open());
    EXPECT_TRUE(reader.IsLocked());
    EXPECT_FALSE(reader.Lock());

    EXPECT_TRUE(first.Unlock());
    // A second Unlock fails because no lock remains, and after it the file shows as unlocked to
    // the other object.
    EXPECT_FALSE(first.Unlock());
    EXPECT_FALSE(second.IsLocked());
    EXPECT_TRUE(second.Lock());
    second.Close(); // closing releases it
    // Closing the second object dropped its lock, so neither object sees one.
    EXPECT_FALSE(first.IsLocked());
}

TEST(CDiskFileIoTest, MapViewOfEmptyFileAndWritableView)
{
    TempDir dir;
    CDiskFile empty(dir.Write("empty", "").c_str());
    unsigned size = 99;
    // An empty file has nothing to map, so the view is null and the size 0.
    EXPECT_EQ(empty.MapView(&size, CDiskFile::kModeRead), nullptr);
    EXPECT_EQ(size, 0u);

    std::string path = dir.Write("data", "mapped bytes");
    CDiskFile file(path.c_str());
    // MapView opens the file itself; it was never opened explicitly here.
    const char* view = static_cast<const char*>(file.MapView(&size, CDiskFile::kModeRead));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(std::string(view, size), "mapped bytes");
    // Close also releases the view, after which the same object can map again in another mode.
    file.Close();

    // A writing view keeps the bytes it maps and writes through to the file.
    char* writable = static_cast<char*>(file.MapView(&size, CDiskFile::kModeWrite));
    // The writable view covers all 12 bytes of "mapped bytes".
    ASSERT_NE(writable, nullptr);
    ASSERT_EQ(size, 12u);
    writable[0] = 'M';
    // Truncate is refused while a view is live.
    EXPECT_FALSE(file.Truncate(1)); // not under a live view
    file.Close();
    // The change made through the writable view is in the file once Close releases it.
    EXPECT_EQ(ReadFileText(path), "Mapped bytes");
}

TEST(CDiskFileIoDeathTest, ReadingViewIsReadOnly)
{
    TempDir dir;
    std::string path = dir.Write("data", "abc");
    // The write runs in a child process. The empty pattern accepts any output, so only the crash
    // on writing to a read-only view is checked.
    EXPECT_DEATH(
        {
            CDiskFile file(path.c_str());
            unsigned size = 0;
            char* view = static_cast<char*>(file.MapView(&size, CDiskFile::kModeRead));
            if (view != nullptr)
            {
                view[0] = 'X';
            }
        },
        "");
    // The parent then confirms that the child's write attempt did not reach the file.
    EXPECT_EQ(ReadFileText(path), "abc");
}

TEST(CDiskFileIoTest, AssigningOverAnOpenFileClosesIt)
{
    TempDir dir;
    CDiskFile file(dir.Write("a", "a").c_str());
    CDiskFile other(dir.Write("b", "b").c_str(), CDiskFile::kModeAppend);
    // Only the difference from this starting count is used.
    int before = OpenDescriptorCount();
    ASSERT_TRUE(file.Open());
    EXPECT_EQ(OpenDescriptorCount(), before + 1);
    // Assignment closes the descriptor the target held, then takes the other object's path and
    // mode but not its open state.
    file = other;
    EXPECT_EQ(OpenDescriptorCount(), before);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(PathOf(file), dir.File("b"));
    EXPECT_EQ(file.GetMode(), CDiskFile::kModeAppend);

    ASSERT_TRUE(other.Open());
    // A copy of an open object is closed and has only the path.
    CDiskFile copy(other); // copies take the path, not the open file
    EXPECT_FALSE(copy.IsOpen());
    EXPECT_EQ(PathOf(copy), dir.File("b"));
}

// ---- File-system operations ----

TEST(CDiskFileCopyTest, PoliciesDecideWhetherToCopy)
{
    TempDir dir;
    const time_t sourceTime = 1500000000;
    // The source is 3000 bytes with modification time 1500000000, and targets are 100 seconds
    // older or newer. kCopyAlways always copies, and kCopyIfMissing copies only when there is no
    // target. kCopyIfNewer skips only a strictly newer target, so equal times copy.
    const struct
    {
        int policy;
        bool targetExists;
        time_t targetTime;
        bool copies;
    } cases[] = {
        {CDiskFile::kCopyAlways, true, sourceTime + 100, true},
        {CDiskFile::kCopyAlways, false, 0, true},
        {CDiskFile::kCopyIfMissing, true, sourceTime - 100, false},
        {CDiskFile::kCopyIfMissing, false, 0, true},
        {CDiskFile::kCopyIfNewer, true, sourceTime + 100, false},
        {CDiskFile::kCopyIfNewer, true, sourceTime, true}, // equal times copy
        {CDiskFile::kCopyIfNewer, true, sourceTime - 100, true},
    };
    int round = 0;
    for (const auto& c : cases)
    {
        // Each row gets its own source and target names, so no row sees files from an earlier one.
        std::string source = dir.Write("src" + std::to_string(round), std::string(3000, 's'));
        SetModifiedTime(source, sourceTime);
        std::string target = dir.File("dst" + std::to_string(round++));
        if (c.targetExists)
        {
            // TempDir::Write takes a name relative to the folder, so the folder and its slash are
            // removed from the front of the target.
            dir.Write(target.substr(dir.Path().size() + 1), "old target");
            SetModifiedTime(target, c.targetTime);
        }
        // Every row returns true, even when the policy chooses not to copy.
        EXPECT_TRUE(CDiskFile::CopyFileByPolicy(source.c_str(), target.c_str(), c.policy)) << round;
        EXPECT_EQ(ReadFileText(target), c.copies ? std::string(3000, 's') : "old target") << round;
    }
}

TEST(CDiskFileCopyTest, RefusedCopiesLeaveEverythingAlone)
{
    TempDir dir;
    std::string source = dir.Write("src.txt", "source");
    std::string hidden = dir.Write(".hidden", "hidden");
    std::string folder = dir.Path() + "/folder";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);

    // A hidden or missing source, a folder as source and a folder as target are all refused.
    EXPECT_FALSE(CDiskFile::CopyFileByPolicy(hidden.c_str(), dir.File("h").c_str(), 0));
    EXPECT_FALSE(CDiskFile::CopyFileByPolicy(folder.c_str(), dir.File("f").c_str(), 0));
    EXPECT_FALSE(CDiskFile::CopyFileByPolicy(dir.File("missing").c_str(), dir.File("m").c_str(), 0));
    EXPECT_FALSE(CDiskFile::CopyFileByPolicy(source.c_str(), folder.c_str(), 0));
    // The refused hidden source left no target behind.
    EXPECT_FALSE(CDiskFile::FileExists(dir.File("h").c_str()));

    // Onto itself, even by another name: the write mode would empty the source first.
    EXPECT_FALSE(CDiskFile::CopyFileByPolicy(source.c_str(), (dir.Path() + "/./src.txt").c_str(), 0));
    EXPECT_EQ(ReadFileText(source), "source");
    ASSERT_EQ(::link(source.c_str(), dir.File("hard").c_str()), 0);
    // A hard link is a different name for the same file, so a copy onto it is refused as well, and
    // the source keeps its bytes.
    EXPECT_FALSE(CDiskFile::CopyFileByPolicy(source.c_str(), dir.File("hard").c_str(), 0));
    EXPECT_EQ(ReadFileText(source), "source");
}

TEST(CDiskFileCopyTest, FailedReadRemovesThePartialTarget)
{
    // This process's memory file is a regular file whose read at offset 0 fails.
    TempDir dir;
    std::string target = dir.File("copy");
    // The target was created before the read failed, and it must be removed afterwards.
    EXPECT_FALSE(CDiskFile::CopyFileByPolicy("/proc/self/mem", target.c_str(), CDiskFile::kCopyAlways));
    EXPECT_FALSE(CDiskFile::FileExists(target.c_str()));

    CDiskFile source(dir.Write("ok.txt", "payload").c_str());
    // CopyTo copies from this object's path onto another object's path and overwrites the target
    // left by the failed copy.
    EXPECT_TRUE(source.CopyTo(CDiskFile(target.c_str())));
    EXPECT_EQ(ReadFileText(target), "payload");
}

TEST(CDiskFileTreeTest, CreateDirectoriesMakesEveryMissingLevel)
{
    TempDir dir;
    // No level of a/b/c exists yet, so every one of them must be made.
    CDiskFile nested(dir.Path().c_str(), "a/b/c");
    EXPECT_TRUE(nested.CreateDirectories());
    EXPECT_TRUE(nested.IsDirectory());
    // CreateDirectories returns false when there was nothing to create.
    EXPECT_FALSE(nested.CreateDirectories()); // already there

    // A trailing slash is accepted.
    CDiskFile trailing(dir.Path().c_str(), "x/y/");
    EXPECT_TRUE(trailing.CreateDirectories());
    EXPECT_TRUE(CDiskFile::IsDirectoryPath(dir.File("x/y").c_str()));

    dir.Write("file", "x");
    // A regular file in the middle of the path fails, as does an object with no path.
    EXPECT_FALSE(CDiskFile(dir.Path().c_str(), "file/sub").CreateDirectories());
    EXPECT_FALSE(CDiskFile().CreateDirectories());
    // MakeDirectory fails on a folder that already exists and on an empty path.
    EXPECT_FALSE(CDiskFile::MakeDirectory(dir.Path().c_str()));
    EXPECT_FALSE(CDiskFile::MakeDirectory(""));
}

TEST(CDiskFileTreeTest, DeleteTreeNeverFollowsLinksNorMovesTheCurrentDirectory)
{
    TempDir outside;
    std::string keep = outside.Write("keep/precious.txt", "keep me");
    TempDir dir;
    dir.Write("tree/a.txt", "a");
    dir.Write("tree/.hidden", "h");
    dir.Write("tree/sub/deeper/b.txt", "b");
    std::string tree = dir.File("tree");
    // One link inside the tree points at a folder and another at a file, both outside the tree,
    // and a third link sits where a whole tree might be named.
    ASSERT_EQ(::symlink(outside.File("keep").c_str(), (tree + "/sub/folder-link").c_str()), 0);
    ASSERT_EQ(::symlink(keep.c_str(), (tree + "/file-link").c_str()), 0);
    ASSERT_EQ(::symlink(outside.Path().c_str(), dir.File("top-link").c_str()), 0);

    // The current folder is saved to show below that deleting the tree does not change it.
    std::string cwd = CurrentDirectory();
    // A link named as the tree is not a folder to empty.
    EXPECT_TRUE(CDiskFile::DeleteDirectoryTree(dir.File("top-link").c_str()));
    // The link was given as the tree, yet the folder it points to keeps its contents.
    EXPECT_EQ(ReadFileText(keep), "keep me");

    // The trailing slash is accepted. Hidden files and nested folders are removed, and links
    // inside the tree are removed without their targets being emptied.
    EXPECT_TRUE(CDiskFile::DeleteDirectoryTree((tree + "/").c_str()));
    EXPECT_FALSE(CDiskFile::FileExists(tree.c_str()));
    EXPECT_EQ(ReadFileText(keep), "keep me");
    EXPECT_EQ(CurrentDirectory(), cwd);

    // A missing tree counts as deleted, while an empty path is refused.
    EXPECT_TRUE(CDiskFile::DeleteDirectoryTree(dir.File("missing").c_str()));
    EXPECT_FALSE(CDiskFile::DeleteDirectoryTree(""));
}

TEST(CDiskFileTreeTest, ListingIsSortedAndAbsolute)
{
    TempDir dir;
    dir.Write("folder/b.txt", "b");
    dir.Write("folder/a.txt", "a");
    dir.Write("folder/sub/c.txt", "c");
    std::string folder = dir.File("folder");

    // The result is a null-terminated array of malloc'd names, with the array and each name freed
    // by the caller. The names come back sorted, without "." and "..".
    char** names = CDiskFile::ListDirectory(folder.c_str());
    ASSERT_NE(names, nullptr);
    std::vector<std::string> listed;
    for (char** name = names; *name != nullptr; ++name)
    {
        listed.emplace_back(*name);
        std::free(*name);
    }
    std::free(names);
    EXPECT_EQ(listed, (std::vector<std::string>{"a.txt", "b.txt", "sub"}));
    // A missing folder gives null.
    EXPECT_EQ(CDiskFile::ListDirectory(dir.File("missing").c_str()), nullptr);

    // Paths from List are compared with the resolved folder, because List gives absolute paths.
    char* real = ::realpath(folder.c_str(), nullptr);
    std::list<CDiskFile> entries;
    EXPECT_TRUE(CDiskFile(folder.c_str()).List(entries));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(PathOf(entries.front()), std::string(real) + "/a.txt");
    // The entries are sorted, so "sub" is last and is reported as a folder.
    EXPECT_TRUE(entries.back().IsDirectory());
    std::free(real);
}

TEST(CDiskFileTreeTest, CopyDirectoryFilesCopiesOneLevel)
{
    TempDir dir;
    dir.Write("from/one.txt", "1");
    dir.Write("from/two.txt", "2");
    std::string from = dir.File("from");
    std::string to = dir.File("to");

    // The folder "to" does not exist yet and is created by the copy.
    EXPECT_TRUE(CDiskFile::CopyDirectoryFiles(from.c_str(), to.c_str()));
    EXPECT_EQ(ReadFileText(to + "/one.txt"), "1");
    EXPECT_EQ(ReadFileText(to + "/two.txt"), "2");

    // A sub-folder is not descended into and fails the whole, the files are still copied.
    dir.Write("from/sub/three.txt", "3");
    // one.txt is changed so that the second copy has to overwrite the earlier copy.
    dir.Write("from/one.txt", "1 again");
    EXPECT_FALSE(CDiskFile(to.c_str()).CopyFilesFrom(from.c_str()));
    EXPECT_EQ(ReadFileText(to + "/one.txt"), "1 again");
    // The sub-folder is neither copied nor created, although the overall call failed.
    EXPECT_FALSE(CDiskFile::FileExists((to + "/sub").c_str()));

    // A missing source folder fails.
    EXPECT_FALSE(CDiskFile::CopyDirectoryFiles(dir.File("missing").c_str(), to.c_str()));
}

TEST(CDiskFileTreeTest, MoveNeverReplacesAndDeleteOnlyRemovesFiles)
{
    TempDir dir;
    std::string a = dir.Write("a.txt", "a");
    std::string b = dir.Write("b.txt", "b");
    CDiskFile file(a.c_str());
    // MoveTo does not replace an existing target. Both files and the object's path stay as they
    // were.
    EXPECT_FALSE(file.MoveTo(b.c_str()));
    EXPECT_EQ(ReadFileText(a), "a");
    EXPECT_EQ(ReadFileText(b), "b");
    EXPECT_EQ(PathOf(file), a);

    ASSERT_TRUE(file.Open());
    // Moving an open file closes the object and points it at the new path.
    EXPECT_TRUE(file.MoveTo(CDiskFile(dir.File("c.txt").c_str())));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(PathOf(file), dir.File("c.txt"));
    EXPECT_FALSE(CDiskFile::FileExists(a.c_str()));
    // A missing source cannot be moved.
    EXPECT_FALSE(CDiskFile(dir.File("missing").c_str()).MoveTo(dir.File("d").c_str()));

    EXPECT_TRUE(file.Delete());
    EXPECT_FALSE(file.Exists());
    EXPECT_TRUE(file.Delete()); // nothing there is what was asked
    // Delete refuses a folder and an object with no path.
    EXPECT_FALSE(CDiskFile(dir.Path().c_str()).Delete());
    EXPECT_FALSE(CDiskFile().Delete());
}

TEST(CDiskFileTreeTest, MoveAcrossFileSystemsCopiesAndDeletes)
{
    TempDir dir;
    struct stat here;
    struct stat shm;
    // The test is skipped unless /dev/shm is writable and lies on another device, because only
    // then does a rename fail and the copy-and-delete path get used.
    if (::stat(dir.Path().c_str(), &here) != 0 || ::stat("/dev/shm", &shm) != 0 ||
        here.st_dev == shm.st_dev || ::access("/dev/shm", W_OK) != 0)
    {
        GTEST_SKIP() << "no second file system to move onto";
    }
    // The process id keeps the folder name apart from concurrent runs, and the folder is removed
    // at the end.
    std::string elsewhere = "/dev/shm/quenlark-move-" + std::to_string(::getpid());
    ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);

    dir.Write("tree/sub/b.txt", "b");
    // The link's target is relative, so it only resolves after the move if it is copied as a link
    // with its text unchanged.
    ASSERT_EQ(::symlink("sub/b.txt", dir.File("tree/link").c_str()), 0);
    CDiskFile tree(dir.File("tree").c_str());
    // The whole tree moves across devices and the original is gone afterwards.
    EXPECT_TRUE(tree.MoveTo((elsewhere + "/tree").c_str()));
    EXPECT_FALSE(CDiskFile::FileExists(dir.File("tree").c_str()));
    EXPECT_EQ(ReadFileText(elsewhere + "/tree/link"), "b");
    char target[64] = {};
    EXPECT_GT(::readlink((elsewhere + "/tree/link").c_str(), target, sizeof target - 1), 0);
    // readlink shows that the copy is still a link with the same relative text, not a copy of the
    // file it points to.
    EXPECT_STREQ(target, "sub/b.txt");

    CDiskFile file(dir.Write("f.txt", "f").c_str());
    dir.Write("g.txt", "g");
    EXPECT_TRUE(file.MoveTo((elsewhere + "/f.txt").c_str()));
    EXPECT_EQ(ReadFileText(elsewhere + "/f.txt"), "f");
    CDiskFile back(dir.File("g.txt").c_str());
    // Across devices too, an existing target is kept and the source stays where it was.
    EXPECT_FALSE(back.MoveTo((elsewhere + "/f.txt").c_str())); // existing target kept
    EXPECT_EQ(ReadFileText(elsewhere + "/f.txt"), "f");
    EXPECT_EQ(ReadFileText(dir.File("g.txt")), "g");

    // This removes the folder made on the other device.
    EXPECT_TRUE(CDiskFile::DeleteDirectoryTree(elsewhere.c_str()));
}

} // namespace
