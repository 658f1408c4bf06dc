/*
 * Implements CDiskFile's directory walks and file-system operations on POSIX *at calls. Folder
 * descriptors opened with O_NOFOLLOW carry recursive removal (RemoveContentsAt) and recursive
 * copying (CopyEntryAt dispatching to CopyRegularAt or CopyFolderAt). As a result the recursive
 * walks neither change the current directory nor enter a link. MovePathNoReplace renames
 * exclusively and falls back to MoveByCopy across file systems, while CopyFileByPolicy streams
 * data through two CDiskFile objects. Absolute paths come from realpath for existing folders or
 * are folded lexically against getcwd.
 */
#include "foundation/files/DirectoryWalk.h"

#include "foundation/files/CDiskFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

constexpr char kSep = CDiskFile::kPathSeparator;
// One-character string form of the separator, used to compare against and return the root path.
constexpr char kSepText[] = {kSep, '\0'};

// Deeper trees are left in place rather than holding one descriptor per level without limit.
constexpr int kMaxDepth = 256;

// O_NOFOLLOW makes opening a symbolic link fail instead of entering its target; O_DIRECTORY
// refuses anything that is not a folder.
constexpr int kDirOpenFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Owns one descriptor and closes it at scope exit. A negative value from a failed open is held and
// ignored, so the guard can wrap the open call directly. It is not copyable, so no descriptor is
// closed twice.
class CFdGuard
{
public:
    explicit CFdGuard(int fd) : m_fd(fd) {}
    ~CFdGuard()
    {
        if (m_fd >= 0)
        {
            ::close(m_fd);
        }
    }
    CFdGuard(const CFdGuard&) = delete;
    CFdGuard& operator=(const CFdGuard&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

// Follows links. Null and empty paths are refused before stat is called, so callers may pass
// unchecked input.
bool StatPath(const char* path, struct stat& st)
{
    return path != nullptr && *path != '\0' && ::stat(path, &st) == 0;
}

// Matches only the exact names "." and ".."; ".x" and "..x" are ordinary names. name[2] is read
// only when name[1] is '.', so a one-character name is not overrun.
bool IsDotName(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Reads the names of an open folder. The descriptor is duplicated for the stream, so the caller's
// descriptor stays usable for *at calls.
bool ReadNamesAt(int dirFd, std::vector<std::string>& names)
{
    int streamFd = ::fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
    if (streamFd < 0)
    {
        return false;
    }
    // fdopendir takes ownership of the duplicate, and the duplicate is closed here when it fails.
    // The duplicate shares its read offset with dirFd, which is why the stream is rewound before
    // reading.
    DIR* dir = ::fdopendir(streamFd);
    if (dir == nullptr)
    {
        ::close(streamFd);
        return false;
    }
    ::rewinddir(dir);
    bool ok = true;
    try
    {
        while (true)
        {
            // readdir returns null both at the end and on an error; errno, cleared first, tells
            // the two apart, so ok becomes false only on a real read error.
            errno = 0;
            const dirent* entry = ::readdir(dir);
            if (entry == nullptr)
            {
                ok = errno == 0;
                break;
            }
            if (!IsDotName(entry->d_name))
            {
                names.emplace_back(entry->d_name);
            }
        }
        // Sorting makes listing and walk order independent of the order the file system returns
        // entries in.
        std::sort(names.begin(), names.end());
    }
    catch (const std::bad_alloc&)
    {
        // A failed allocation ends the read with ok false, but names may still hold the entries
        // read so far.
        ok = false;
    }
    ::closedir(dir);
    return ok;
}

// Removes each entry under dirFd, deepest first. Entries are inspected without following links, so
// a link, even one to a folder, is unlinked as a file. Failures are ignored here; they surface
// when the caller's final rmdir finds the folder not empty.
void RemoveContentsAt(int dirFd, int depth)
{
    std::vector<std::string> names;
    // The result is ignored on purpose: whatever names were read are still removed.
    ReadNamesAt(dirFd, names);
    for (const std::string& name : names)
    {
        struct stat st;
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        {
            // An entry that vanished or cannot be inspected since the listing is skipped.
            continue;
        }
        if (!S_ISDIR(st.st_mode))
        {
            ::unlinkat(dirFd, name.c_str(), 0);
            continue;
        }
        // Beyond kMaxDepth a folder is not entered, so the unlinkat below fails on its remaining
        // contents and the folder stays.
        if (depth < kMaxDepth)
        {
            // O_NOFOLLOW: an entry swapped for a link after fstatat is not entered.
            CFdGuard sub(::openat(dirFd, name.c_str(), kDirOpenFlags));
            if (sub.Get() >= 0)
            {
                RemoveContentsAt(sub.Get(), depth + 1);
            }
        }
        ::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR);
    }
}

// Copies one regular file into a newly created target. O_EXCL makes an existing target fail the
// copy before anything is written. The loop handles short reads and writes and retries on EINTR,
// and the data is fsynced before success is reported. A failure after the target was created
// unlinks it, so no partial copy remains.
bool CopyRegularAt(int srcDir, const char* srcName, int dstDir, const char* dstName, mode_t mode)
{
    CFdGuard in(::openat(srcDir, srcName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (in.Get() < 0)
    {
        return false;
    }
    // mode & 07777 keeps only the permission, setuid, setgid and sticky bits of the source; the
    // umask still applies at creation.
    CFdGuard out(::openat(dstDir, dstName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 07777));
    if (out.Get() < 0)
    {
        return false;
    }
    char buffer[65536];
    bool ok = true;
    while (ok)
    {
        ssize_t got = ::read(in.Get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
        {
            continue;
        }
        // A read of 0 bytes is end of file and counts as success; any other negative result is a
        // read error.
        if (got <= 0)
        {
            ok = got == 0;
            break;
        }
        ssize_t done = 0;
        while (done < got)
        {
            ssize_t put = ::write(out.Get(), buffer + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR)
            {
                continue;
            }
            // A write returning 0 would loop forever, so it is treated as a failure just like an
            // error.
            if (put <= 0)
            {
                ok = false;
                break;
            }
            done += put;
        }
    }
    if (ok)
    {
        ok = ::fsync(out.Get()) == 0;
    }
    if (!ok)
    {
        ::unlinkat(dstDir, dstName, 0);
    }
    return ok;
}

// Declared ahead because folders and their entries are copied by mutual recursion.
bool CopyEntryAt(int srcDir, const char* srcName, int dstDir, const char* dstName, int depth);

// Creates dstName with owner rwx added, so even a read-only source folder can be filled. It then
// copies the entries in sorted order until the first failure, and only afterwards sets the
// source's exact mode with fchmod. mkdirat fails when dstName exists, so nothing is ever merged
// into an existing folder. A failure leaves the partly filled folder for the caller to remove.
bool CopyFolderAt(int srcDir, const char* srcName, int dstDir, const char* dstName, mode_t mode, int depth)
{
    // Depth counts folder levels from the starting entry; at kMaxDepth the copy fails rather than
    // opening another descriptor.
    if (depth >= kMaxDepth)
    {
        return false;
    }
    CFdGuard src(::openat(srcDir, srcName, kDirOpenFlags));
    // A source that cannot be opened as a folder (a link, or no permission) fails before anything
    // is created at the target.
    if (src.Get() < 0 || ::mkdirat(dstDir, dstName, (mode & 07777) | S_IRWXU) != 0)
    {
        return false;
    }
    CFdGuard dst(::openat(dstDir, dstName, kDirOpenFlags));
    std::vector<std::string> names;
    bool ok = dst.Get() >= 0 && ReadNamesAt(src.Get(), names);
    for (size_t i = 0; ok && i < names.size(); ++i)
    {
        ok = CopyEntryAt(src.Get(), names[i].c_str(), dst.Get(), names[i].c_str(), depth + 1);
    }
    if (ok)
    {
        ::fchmod(dst.Get(), mode & 07777);
    }
    return ok;
}

// Copies one entry according to its own type, read without following links: regular files and
// folders by content, and a symbolic link as a new link with the same target text, which is
// neither copied nor checked.
bool CopyEntryAt(int srcDir, const char* srcName, int dstDir, const char* dstName, int depth)
{
    struct stat st;
    if (::fstatat(srcDir, srcName, &st, AT_SYMLINK_NOFOLLOW) != 0)
    {
        return false;
    }
    if (S_ISREG(st.st_mode))
    {
        return CopyRegularAt(srcDir, srcName, dstDir, dstName, st.st_mode);
    }
    if (S_ISDIR(st.st_mode))
    {
        return CopyFolderAt(srcDir, srcName, dstDir, dstName, st.st_mode, depth);
    }
    if (S_ISLNK(st.st_mode))
    {
        char target[4096];
        // One byte is held back for the terminator, and a length that fills the whole room may be
        // truncated, so it is refused. For example, a 4095-byte link target gives length 4095 and
        // fails, while 4094 bytes succeeds.
        ssize_t length = ::readlinkat(srcDir, srcName, target, sizeof target - 1);
        if (length < 0 || static_cast<size_t>(length) >= sizeof target - 1)
        {
            return false;
        }
        target[length] = '\0';
        return ::symlinkat(target, dstDir, dstName) == 0;
    }
    return false; // devices, pipes and sockets are not copied
}

// Copy and delete for a move across file systems.
bool MoveByCopy(const char* source, const char* target)
{
    struct stat st;
    struct stat existing;
    // The source is read with lstat, so a link moves as a link. Any existing target, even a
    // dangling link, refuses the move, which keeps the no-replace rule.
    if (::lstat(source, &st) != 0 || ::lstat(target, &existing) == 0)
    {
        return false;
    }
    if (!CopyEntryAt(AT_FDCWD, source, AT_FDCWD, target, 0))
    {
        // Nothing was at the target before and every level is created exclusively, so what is
        // there now is the unfinished copy.
        if (S_ISDIR(st.st_mode))
        {
            // A failed regular-file copy has already removed its own target in CopyRegularAt, so
            // only a folder needs its tree removed here.
            RemoveDirectoryTree(target);
        }
        return false;
    }
    // The source is removed only after the whole copy succeeded; if that removal fails, the result
    // is false while the copy stays at the target.
    if (S_ISDIR(st.st_mode))
    {
        return RemoveDirectoryTree(source);
    }
    return ::unlink(source) == 0;
}

} // namespace

// Always keeps at least one character, so "///" becomes "/" rather than empty, and "a/b//" becomes
// "a/b".
std::string WithoutTrailingSeparators(const char* path)
{
    std::string text(path);
    while (text.size() > 1 && text.back() == kSep)
    {
        text.pop_back();
    }
    return text;
}

// Copies the text with its terminator into malloc'd memory, so callers release it with free;
// returns null when malloc fails.
char* MallocCopy(const std::string& text)
{
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy != nullptr)
    {
        std::memcpy(copy, text.c_str(), text.size() + 1);
    }
    return copy;
}

// Starts at PATH_MAX bytes and doubles the buffer while getcwd reports ERANGE. It returns an empty
// string on any other error, or once the buffer has grown beyond 1 MiB.
std::string CurrentDirectoryPath()
{
    std::vector<char> buffer(PATH_MAX);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr)
    {
        if (errno != ERANGE || buffer.size() > (1u << 20))
        {
            return std::string();
        }
        buffer.resize(buffer.size() * 2);
    }
    return std::string(buffer.data());
}

// realpath with a null buffer allocates the result, which is freed after copying. Links, "." and
// ".." are resolved, so the path must exist; the result is empty on any failure.
std::string ResolvedFolderPath(const char* path)
{
    char* resolved = ::realpath(path, nullptr);
    if (resolved == nullptr)
    {
        return std::string();
    }
    std::string text(resolved);
    std::free(resolved);
    return text;
}

// Folds the path without touching the file system. A relative path is first prefixed with the
// current directory; then empty and "." components are dropped, and ".." removes the previous
// component but never goes above the root. For example, with current directory /home/u,
// "a/./b/../c" becomes "/home/u/a/c", and "/.." becomes "/".
std::string LexicallyAbsolutePath(const char* path)
{
    std::string whole = path;
    if (whole.empty() || whole[0] != kSep)
    {
        std::string cwd = CurrentDirectoryPath();
        if (cwd.empty())
        {
            return std::string();
        }
        whole = cwd + kSep + whole;
    }
    std::vector<std::string> parts;
    size_t start = 0;
    // Using <= lets a final empty component after a trailing separator be seen and dropped;
    // setting start to size + 1 ends the loop.
    while (start <= whole.size())
    {
        size_t end = whole.find(kSep, start);
        if (end == std::string::npos)
        {
            end = whole.size();
        }
        std::string part = whole.substr(start, end - start);
        if (part == "..")
        {
            if (!parts.empty())
            {
                parts.pop_back();
            }
        }
        else if (!part.empty() && part != ".")
        {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string result;
    for (const std::string& part : parts)
    {
        result += kSep;
        result += part;
    }
    // No components left means the root. Returning "/" keeps the result non-empty, because an
    // empty result signals failure.
    return result.empty() ? std::string(kSepText) : result;
}

// Unlike the tree walks, this open follows links, so a link naming a folder is listed. Returns
// false for a null or empty path, a non-folder, or a read error.
bool ReadDirectoryNames(const char* path, std::vector<std::string>& names)
{
    if (path == nullptr || *path == '\0')
    {
        return false;
    }
    CFdGuard dir(::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return dir.Get() >= 0 && ReadNamesAt(dir.Get(), names);
}

// Opens the folder itself with O_NOFOLLOW, so a path whose last component is a link is refused,
// not emptied. Contents are removed through the descriptor and the folder by name. The result is
// the final rmdir alone, so any entry left behind makes it false.
bool RemoveDirectoryTree(const char* path)
{
    if (path == nullptr || *path == '\0')
    {
        return false;
    }
    try
    {
        // Trailing separators are dropped so that O_NOFOLLOW applies to the folder's own name.
        std::string folder = WithoutTrailingSeparators(path);
        CFdGuard dir(::open(folder.c_str(), kDirOpenFlags));
        if (dir.Get() < 0)
        {
            return false;
        }
        RemoveContentsAt(dir.Get(), 0);
        return ::rmdir(folder.c_str()) == 0;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

// First tries a rename that refuses an existing target. Across file systems (EXDEV) it copies and
// deletes instead. When the file system lacks the flag (EINVAL or ENOSYS) it falls back to the
// steps below; any other error fails.
bool MovePathNoReplace(const char* source, const char* target)
{
    if (source == nullptr || target == nullptr || *source == '\0' || *target == '\0')
    {
        return false;
    }
    if (::renameat2(AT_FDCWD, source, AT_FDCWD, target, RENAME_NOREPLACE) == 0)
    {
        return true;
    }
    if (errno == EXDEV)
    {
        return MoveByCopy(source, target);
    }
    if (errno != EINVAL && errno != ENOSYS)
    {
        return false;
    }
    // The file system has no exclusive rename: a hard link refuses an existing target just the same.
    struct stat st;
    if (::lstat(source, &st) != 0)
    {
        return false;
    }
    if (!S_ISDIR(st.st_mode))
    {
        // link fails on any existing target. Between link and unlink both names exist, and a
        // failed unlink returns false with both names still in place.
        if (::link(source, target) != 0)
        {
            return errno == EXDEV && MoveByCopy(source, target);
        }
        return ::unlink(source) == 0;
    }
    struct stat existing;
    // Folders cannot be hard-linked, so the target is refused when lstat finds anything there;
    // otherwise a plain rename moves the folder.
    if (::lstat(target, &existing) == 0)
    {
        return false;
    }
    return ::rename(source, target) == 0;
}

// ---- File-system operations ----

bool CDiskFile::Delete()
{
    if (m_path.IsEmpty())
    {
        return false;
    }
    if (IsOpen())
    {
        Close();
    }
    // unlink is tried only when IsFile holds. The result reflects whatever remains at the path,
    // not unlink's return value.
    if (IsFile())
    {
        ::unlink(m_path.GetString());
    }
    return !Exists();
}

bool CDiskFile::MoveTo(const char* target)
{
    if (target == nullptr)
    {
        return false;
    }
    if (IsOpen())
    {
        Close();
    }
    // The path changes only after a successful move. Because the result compares the path with
    // target, a target equal to the current path yields true: the refused rename leaves the path
    // unchanged and equal.
    if ((IsFile() || IsDirectory()) && MovePathNoReplace(m_path.GetString(), target))
    {
        m_path.Assign(target);
    }
    return m_path.Equals(target);
}

bool CDiskFile::MoveTo(const CDiskFile& target)
{
    return MoveTo(target.m_path.GetString());
}

// Copies only an existing, non-hidden regular file, and never onto a folder; skips under
// kCopyIfMissing or kCopyIfNewer count as success. For example, under kCopyIfNewer a target
// modified at 200 and a source at 100 is skipped and returns true, while equal times are copied.
bool CDiskFile::CopyFileByPolicy(const char* source, const char* target, int policy)
{
    struct stat src;
    if (!StatPath(source, src) || !S_ISREG(src.st_mode) || !IsNormalFilePath(source) || target == nullptr ||
        *target == '\0' || IsDirectoryPath(target))
    {
        return false;
    }
    struct stat dst;
    bool targetExists = StatPath(target, dst);
    if (targetExists && policy == kCopyIfMissing)
    {
        return true;
    }
    if (targetExists && policy == kCopyIfNewer && dst.st_mtime > src.st_mtime)
    {
        return true;
    }
    // Opening the target for writing empties it: copying a file onto itself would lose it.
    if (targetExists && dst.st_dev == src.st_dev && dst.st_ino == src.st_ino)
    {
        return false;
    }
    CDiskFile in(source, kModeRead);
    CDiskFile out(target, kModeWrite);
    if (!in.Open() || !out.Open())
    {
        return false;
    }
    char chunk[1024];
    while (true)
    {
        unsigned count = sizeof chunk;
        // A failed read fails the copy just as a failed write does: no partial target survives.
        if (!in.Read(chunk, &count))
        {
            out.Delete();
            return false;
        }
        // Read signals end of file through count rather than through a zero count.
        if (count == kEndOfFile)
        {
            return true;
        }
        unsigned written = count;
        // A short write also fails the copy and removes the target.
        if (!out.Write(chunk, &written) || written != count)
        {
            out.Delete();
            return false;
        }
    }
}

bool CDiskFile::CopyTo(const CDiskFile& target) const
{
    return CopyFileByPolicy(m_path.GetString(), target.m_path.GetString(), kCopyAlways);
}

bool CDiskFile::MakeDirectory(const char* path)
{
    // The 0777 mode is reduced by the umask, and an existing entry makes mkdir fail, so false also
    // covers "already there".
    return path != nullptr && *path != '\0' && ::mkdir(path, 0777) == 0;
}

namespace
{

// Recurses to the deepest missing parent and creates each level on the way back. The root and a
// path without a separator have no parent to make. For example, "a/b/c" with only "a" present
// creates "a/b", then "a/b/c". An already existing final folder gives false, as MakeDirectory
// does.
bool CreateWithParents(const std::string& path)
{
    size_t cut = path.rfind(kSep);
    if (cut != std::string::npos && cut > 0)
    {
        std::string parent = WithoutTrailingSeparators(path.substr(0, cut).c_str());
        if (!parent.empty() && parent != kSepText && !CDiskFile::IsDirectoryPath(parent.c_str()) &&
            !CreateWithParents(parent))
        {
            return false;
        }
    }
    return CDiskFile::MakeDirectory(path.c_str());
}

} // namespace

bool CDiskFile::CreateDirectories()
{
    if (m_path.IsEmpty())
    {
        return false;
    }
    try
    {
        // "a/b/" names the folder "a/b": its trailing separator is not a further level.
        return CreateWithParents(WithoutTrailingSeparators(m_path.GetString()));
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

bool CDiskFile::DeleteDirectoryTree(const char* path)
{
    if (path == nullptr || *path == '\0')
    {
        return false;
    }
    try
    {
        // lstat: a link to a folder is not a folder to empty.
        struct stat st;
        std::string folder = WithoutTrailingSeparators(path);
        if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        {
            // A missing path, a plain file or a link to a folder is left untouched and counts as
            // done.
            return true;
        }
        return RemoveDirectoryTree(folder.c_str());
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

bool CDiskFile::DeleteTree()
{
    if (IsOpen())
    {
        Close();
    }
    return DeleteDirectoryTree(m_path.GetString());
}

char** CDiskFile::ListDirectory(const char* path)
{
    try
    {
        std::vector<std::string> names;
        if (!ReadDirectoryNames(path, names))
        {
            return nullptr;
        }
        // calloc zero-fills the array, so the slot after the last name is the ending null.
        char** list = static_cast<char**>(std::calloc(names.size() + 1, sizeof(char*)));
        if (list == nullptr)
        {
            return nullptr;
        }
        for (size_t i = 0; i < names.size(); ++i)
        {
            list[i] = MallocCopy(names[i]);
            if (list[i] == nullptr)
            {
                // If any copy fails, every name already copied and the array itself are freed: the
                // caller gets all names or nothing.
                for (size_t j = 0; j < i; ++j)
                {
                    std::free(list[j]);
                }
                std::free(list);
                return nullptr;
            }
        }
        return list;
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

bool CDiskFile::List(std::list<CDiskFile>& entries) const
{
    try
    {
        std::vector<std::string> names;
        // Names are read from the absolute, link-resolved folder, so each entry carries an
        // absolute path.
        char* folder = GetAbsolutePath(m_path.GetString());
        if (folder == nullptr)
        {
            return false;
        }
        bool ok = ReadDirectoryNames(folder, names);
        for (const std::string& name : names)
        {
            // Entries are appended to whatever the list already holds. On a read error, the names
            // read so far are still appended and false is returned.
            entries.emplace_back(folder, name.c_str());
        }
        std::free(folder);
        return ok;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

char* CDiskFile::GetAbsolutePath(const char* path)
{
    struct stat st;
    // stat follows links, so a link to a folder resolves fully, while for a file only its folder
    // is resolved and its own name kept. A file path without a separator is resolved against ".".
    if (!StatPath(path, st))
    {
        return nullptr;
    }
    try
    {
        if (S_ISDIR(st.st_mode))
        {
            std::string folder = ResolvedFolderPath(path);
            return folder.empty() ? nullptr : MallocCopy(folder);
        }
        if (!S_ISREG(st.st_mode))
        {
            return nullptr;
        }
        // The folder is resolved, the file's own name kept (a link named here stays that link).
        CDiskFile file(path);
        CUtf8String folderText;
        std::string folder = ResolvedFolderPath(file.GetDirectory(folderText) ? folderText.GetString() : ".");
        if (folder.empty())
        {
            return nullptr;
        }
        CDiskFile joined(folder.c_str(), file.GetFileName());
        return MallocCopy(joined.GetPath().GetString());
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

bool CDiskFile::CopyDirectoryFiles(const char* source, const char* target, int policy)
{
    if (source == nullptr || target == nullptr || *source == '\0' || *target == '\0' ||
        !IsDirectoryPath(source))
    {
        return false;
    }
    if (!IsDirectoryPath(target) && !MakeDirectory(target))
    {
        return false;
    }
    try
    {
        std::vector<std::string> names;
        char* folder = GetAbsolutePath(source);
        bool ok = folder != nullptr && ReadDirectoryNames(folder, names);
        // Every name is tried even after a failure, and ok stays true only when all succeed.
        // Subfolders and hidden files are refused by CopyFileByPolicy and so count as failures.
        // The target is joined as given, not made absolute.
        for (const std::string& name : names)
        {
            CDiskFile from(folder, name.c_str());
            CDiskFile to(target, name.c_str());
            if (!CopyFileByPolicy(from.GetPath().GetString(), to.GetPath().GetString(), policy))
            {
                ok = false;
            }
        }
        std::free(folder);
        return ok;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

bool CDiskFile::CopyNewerDirectoryFiles(const char* source, const char* target)
{
    return CopyDirectoryFiles(source, target, kCopyIfNewer);
}

bool CDiskFile::CopyFilesFrom(const char* source)
{
    return CopyDirectoryFiles(source, m_path.GetString(), kCopyAlways);
}

bool CDiskFile::CopyFilesFrom(const CDiskFile& source)
{
    return CopyFilesFrom(source.m_path.GetString());
}

bool CDiskFile::CopyFilesTo(const char* target) const
{
    return CopyDirectoryFiles(m_path.GetString(), target, kCopyAlways);
}

bool CDiskFile::CopyFilesTo(const CDiskFile& target) const
{
    return CopyFilesTo(target.m_path.GetString());
}

bool CDiskFile::WriteDirectoryListing(FILE* stream, const char* path)
{
    if (stream == nullptr)
    {
        return false;
    }
    char** names = ListDirectory(path);
    if (names == nullptr)
    {
        return false;
    }
    bool ok = true;
    for (char** name = names; *name != nullptr; ++name)
    {
        // Each name goes on its own line, in sorted order. Printing continues after an fprintf
        // failure, so every name is still freed.
        ok = std::fprintf(stream, "%s\r\n", *name) >= 0 && ok;
        std::free(*name);
    }
    std::free(names);
    return ok;
}
