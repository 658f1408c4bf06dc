/*
 * Wraps one path and at most one open descriptor, shared by Open, MapView, Close and the lock
 * calls through m_fd, m_view and m_locked. A view or a record lock lives only as long as the
 * descriptor, and Close drops both. Copies take the path and the mode but never the descriptor, so
 * each object closes only what it opened itself. Static helpers test or read a bare path through
 * stat without an object; OpenRegularFile and ReadRegularFile turn away anything that is not a
 * regular file.
 */
#include "foundation/files/CDiskFile.h"

#include "foundation/files/DirectoryWalk.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <string>
#include <strings.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// The separator as a character and as a one-character string, so that Append can take it.
constexpr char kSep = CDiskFile::kPathSeparator;
constexpr char kSepText[] = {kSep, '\0'};

// Appends `name` by the joining rule: one separator between a non-empty folder and the name, none
// after an empty folder (so a relative name never turns into a path at the root).
bool AppendJoined(CUtf8String& path, const char* name)
{
    if (name == nullptr)
    {
        name = "";
    }
    // Only one leading separator is dropped: "/usr" with "/lib" gives "/usr/lib", and "" with
    // "/etc" gives "etc".
    if (name[0] == kSep)
    {
        ++name;
    }
    // No separator is added after one that is already there, so "/" with "x" gives "/x".
    if (!path.IsEmpty() && path.GetAt(path.GetLength() - 1) != kSep && !path.Append(kSepText))
    {
        return false;
    }
    return path.Append(name);
}

bool StatPath(const char* path, struct stat& st)
{
    return path != nullptr && *path != '\0' && ::stat(path, &st) == 0;
}

// Hidden is the Linux notion: a last component starting with '.' ("." and ".." are not hidden).
bool IsHiddenName(const char* path)
{
    const char* end = path + std::strlen(path);
    // Trailing separators are skipped, but never the first character: "/home/u/.cache/" tests
    // ".cache", while "/" gives an empty name, which is not hidden.
    while (end - path > 1 && end[-1] == kSep)
    {
        --end;
    }
    const char* name = end;
    while (name > path && name[-1] != kSep)
    {
        --name;
    }
    size_t length = static_cast<size_t>(end - name);
    bool dots = (length == 1 && name[0] == '.') || (length == 2 && name[0] == '.' && name[1] == '.');
    return length > 0 && name[0] == '.' && !dots;
}

// Retries while open is interrupted by a signal; any other failure is passed on with its errno.
int OpenRetry(const char* path, int flags, mode_t mode)
{
    int fd;
    do
    {
        fd = ::open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

// ---- Construction and path shaping ----

CDiskFile::CDiskFile() : m_mode(kModeRead), m_fd(-1), m_view(nullptr), m_viewSize(0), m_locked(false) {}

// A null path is passed straight to CUtf8String.
CDiskFile::CDiskFile(const char* path, int mode)
    : m_path(path), m_mode(mode), m_fd(-1), m_view(nullptr), m_viewSize(0), m_locked(false)
{
}

// The folder goes through the same joining rule, so "a" with "b" gives "a/b".
CDiskFile::CDiskFile(const char* dir, const char* name, int mode) : CDiskFile(dir, mode)
{
    AppendJoined(m_path, name);
}

CDiskFile::CDiskFile(const char* a, const char* b, const char* c, int mode) : CDiskFile(a, mode)
{
    AppendJoined(m_path, b);
    AppendJoined(m_path, c);
}

// The new object starts closed, with no view and no lock, and shares nothing with `other`.
CDiskFile::CDiskFile(const CDiskFile& other)
    : m_path(other.m_path), m_mode(other.m_mode), m_fd(-1), m_view(nullptr), m_viewSize(0), m_locked(false)
{
}

CDiskFile& CDiskFile::operator=(const CDiskFile& other)
{
    if (this != &other)
    {
        // Whatever file is open is closed first, because the descriptor belongs to the old path.
        if (IsOpen())
        {
            Close();
        }
        m_path = other.m_path;
        m_mode = other.m_mode;
    }
    return *this;
}

CDiskFile::~CDiskFile()
{
    if (IsOpen())
    {
        Close();
    }
}

// Null empties the path. The result says whether the new path exists, not whether it was stored.
bool CDiskFile::SetPath(const char* path)
{
    m_path.Empty();
    if (path != nullptr)
    {
        m_path.Assign(path);
    }
    return Exists();
}

bool CDiskFile::AppendPathPart(const char* part)
{
    return part != nullptr && AppendJoined(m_path, part);
}

CDiskFile& CDiskFile::JoinPathPart(const char* part)
{
    AppendPathPart(part);
    return *this;
}

// Points into the path's own buffer, so it stays valid only until the path changes; a path without
// a separator is itself the name.
const char* CDiskFile::GetFileName() const
{
    const char* text = m_path.GetString();
    const char* last = std::strrchr(text, kSep);
    return last == nullptr ? text : last + 1;
}

// The folder keeps its trailing separator: "/a/b.txt" gives "/a/", and a bare "b.txt" gives false
// with `out` empty.
bool CDiskFile::GetDirectory(CUtf8String& out) const
{
    out.Empty();
    const char* text = m_path.GetString();
    const char* last = std::strrchr(text, kSep);
    if (last == nullptr)
    {
        return false;
    }
    return out.Assign(text, 0, static_cast<unsigned>(last - text + 1)) && !out.IsEmpty();
}

bool CDiskFile::ReplaceFileName(const char* name)
{
    if (name == nullptr)
    {
        return false;
    }
    // Trailing separators are cut, but a lone "/" is kept: "/a/b/" becomes "/a/b", which turns
    // into "/a/" plus the new name.
    while (m_path.GetLength() > 1 && m_path.GetAt(m_path.GetLength() - 1) == kSep)
    {
        m_path.Truncate(m_path.GetLength() - 1);
    }
    int last = m_path.ReverseFind(kSep);
    if (last < 0 && m_path.GetAt(0) == kSep)
    {
        last = 0; // ReverseFind never looks at index 0
    }
    // A path with no separator is replaced by the name as a whole.
    if (last < 0)
    {
        return m_path.Assign(name);
    }
    CUtf8String folder(m_path.GetString(), 0, static_cast<unsigned>(last + 1));
    return folder.Append(name) && m_path.Assign(folder);
}

bool CDiskFile::GetFullPath(CUtf8String& out) const
{
    out.Empty();
    if (m_path.IsEmpty())
    {
        return false;
    }
    // The buffer is freed with std::free after it is copied; when GetAbsolutePath gives nothing,
    // the lexical form below is tried.
    char* resolved = GetAbsolutePath(m_path.GetString());
    if (resolved != nullptr)
    {
        bool ok = out.Assign(resolved);
        std::free(resolved);
        return ok;
    }
    try
    {
        std::string lexical = LexicallyAbsolutePath(m_path.GetString());
        return !lexical.empty() && out.Assign(lexical.c_str());
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

// When no full path can be had, the path stays as it was and is returned anyway.
const char* CDiskFile::MakeAbsolute()
{
    CUtf8String full;
    if (GetFullPath(full))
    {
        m_path = full;
    }
    return m_path.GetString();
}

bool CDiskFile::SetToCurrentDirectory()
{
    try
    {
        std::string cwd = CurrentDirectoryPath();
        return !cwd.empty() && m_path.Assign(cwd.c_str());
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

// ---- Tests and attributes ----

bool CDiskFile::FileExists(const char* path)
{
    struct stat st;
    return StatPath(path, st);
}

bool CDiskFile::Exists() const
{
    return FileExists(m_path.GetString());
}

bool CDiskFile::IsFilePath(const char* path)
{
    struct stat st;
    return StatPath(path, st) && S_ISREG(st.st_mode);
}

bool CDiskFile::IsFile() const
{
    return IsFilePath(m_path.GetString());
}

// On success the caller owns the descriptor and must close it. On failure errno is EISDIR for a
// folder and EINVAL for any other non-regular file.
int CDiskFile::OpenRegularFile(const char* path)
{
    // Tested before the open (which could stop at a FIFO, or act on a device) and again on the
    // descriptor, in case the name was swapped in between.
    struct stat st;
    if (!StatPath(path, st))
    {
        return -1;
    }
    int fd = -1;
    if (S_ISREG(st.st_mode))
    {
        fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
        {
            return -1;
        }
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        {
            // Reads of a regular file never wait; the flag was for the open only.
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            return fd;
        }
        ::close(fd);
    }
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return -1;
}

// Fails with EFBIG when the file holds more than `maxBytes`, judged both by its stated size and by
// the bytes actually read.
bool CDiskFile::ReadRegularFile(const char* path, std::size_t maxBytes, std::string& out)
{
    out.clear();
    const int fd = OpenRegularFile(path);
    if (fd < 0)
    {
        return false;
    }
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0;
    // The error is kept aside because close could overwrite errno before it is restored at the
    // end.
    int error = errno;
    if (ok && static_cast<std::uint64_t>(st.st_size) > maxBytes)
    {
        ok = false;
        error = EFBIG;
    }
    if (ok)
    {
        out.reserve(static_cast<std::size_t>(st.st_size));
    }
    // The size may change while it is read: the bound holds for what is read, not what was stated.
    char buffer[64 * 1024];
    while (ok)
    {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0)
        {
            break;
        }
        if (got < 0 && errno == EINTR)
        {
            continue;
        }
        if (got < 0 || out.size() + static_cast<std::size_t>(got) > maxBytes)
        {
            ok = false;
            error = got < 0 ? errno : EFBIG;
            break;
        }
        out.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    // On failure no partial contents are handed back, and the reserved memory is released too.
    if (!ok)
    {
        out.clear();
        out.shrink_to_fit();
        errno = error;
    }
    return ok;
}

// One trailing separator is cut before the test; a lone "/" is kept because its length is 1.
bool CDiskFile::IsDirectoryPath(const char* path)
{
    if (path == nullptr || *path == '\0')
    {
        return false;
    }
    CUtf8String text(path);
    if (text.GetLength() > 1 && text.GetAt(text.GetLength() - 1) == kSep)
    {
        text.Truncate(text.GetLength() - 1);
    }
    struct stat st;
    return StatPath(text.GetString(), st) && S_ISDIR(st.st_mode);
}

bool CDiskFile::IsDirectory() const
{
    return IsDirectoryPath(m_path.GetString());
}

// A missing file, a folder or an empty file all give 0.
std::int64_t CDiskFile::GetFileSizeOfPath(const char* path)
{
    struct stat st;
    return StatPath(path, st) && S_ISREG(st.st_mode) ? static_cast<std::int64_t>(st.st_size) : 0;
}

std::int64_t CDiskFile::GetSize() const
{
    return GetFileSizeOfPath(m_path.GetString());
}

std::time_t CDiskFile::GetFileTimeOfPath(const char* path)
{
    struct stat st;
    return StatPath(path, st) && S_ISREG(st.st_mode) ? st.st_mtime : 0;
}

std::time_t CDiskFile::GetModifiedTime() const
{
    return GetFileTimeOfPath(m_path.GetString());
}

bool CDiskFile::IsNormalFilePath(const char* path)
{
    return FileExists(path) && !IsHiddenName(path);
}

// Existing, not hidden, writable under access(), which checks the real user and group IDs, and
// either a regular file or a folder.
bool CDiskFile::IsPlainFilePath(const char* path)
{
    struct stat st;
    return IsNormalFilePath(path) && ::access(path, W_OK) == 0 && StatPath(path, st) &&
           (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode));
}

// Tests only the last extension, without regard to case: "setup.EXE" passes and "a.exe.bak" does
// not.
bool CDiskFile::IsExecutablePath(const char* path)
{
    const char* dot = path == nullptr ? nullptr : std::strrchr(path, '.');
    return dot != nullptr && ::strcasecmp(dot, ".exe") == 0;
}

// Compacts the characters in place: "a:b/c?.txt" becomes "abc.txt".
void CDiskFile::MakeSafeFileName(char* name)
{
    if (name == nullptr)
    {
        return;
    }
    char* out = name;
    for (const char* in = name; *in != '\0'; ++in)
    {
        if (std::strchr("\\/:*?<>|", *in) == nullptr)
        {
            *out++ = *in;
        }
    }
    *out = '\0';
}

void CDiskFile::MakeSafeFileName(CUtf8String& name)
{
    // Through a copy: the text's length must follow the characters taken out.
    char* copy = name.Dup();
    if (copy == nullptr)
    {
        return;
    }
    MakeSafeFileName(copy);
    name = copy;
    std::free(copy);
}

// Accepts only names of real components joined by single separators. For example "a/b" gives true
// with 2 components, while "/a", "a//b", "a/", "./a" and "a/../b" give false with 0.
bool CDiskFile::IsContainedRelativePath(const char* path, int* components)
{
    if (components != nullptr)
    {
        *components = 0;
    }
    if (path == nullptr || path[0] == '\0')
    {
        return false;
    }
    int count = 0;
    const char* start = path;
    while (true)
    {
        const char* end = std::strchr(start, kSep);
        const std::size_t length =
            end == nullptr ? std::strlen(start) : static_cast<std::size_t>(end - start);
        // A "." or ".." component, or an empty one: a leading (absolute), doubled or trailing separator.
        if (length == 0 || ((length == 1 || length == 2) && std::strncmp(start, "..", length) == 0))
        {
            return false;
        }
        ++count;
        if (end == nullptr)
        {
            break;
        }
        start = end + 1;
    }
    if (components != nullptr)
    {
        *components = count;
    }
    return true;
}

// ---- Opening, reading and writing ----

bool CDiskFile::Open()
{
    // The call fails on an object that is already open, so a second Open never leaks the first
    // descriptor.
    if (m_path.IsEmpty() || IsOpen())
    {
        return false;
    }
    int flags = O_CLOEXEC;
    if (m_mode == kModeRead)
    {
        flags |= O_RDONLY;
    }
    else if (m_mode == kModeWrite)
    {
        flags |= O_WRONLY | O_CREAT | O_TRUNC;
    }
    else if (m_mode == kModeAppend)
    {
        // Without O_APPEND the file is not truncated; the position is moved to the end once,
        // below.
        flags |= O_WRONLY | O_CREAT;
    }
    else
    {
        return false;
    }
    // A file that is created gets 0666 less the umask.
    int fd = OpenRetry(m_path.GetString(), flags, 0666);
    if (fd < 0)
    {
        return false;
    }
    struct stat st;
    // A folder opens for reading on Linux; as a file it is an error.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) ||
        (m_mode == kModeAppend && ::lseek(fd, 0, SEEK_END) < 0))
    {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

bool CDiskFile::Close()
{
    if (!IsOpen())
    {
        return false;
    }
    // The view is unmapped before the descriptor is closed, since it was taken from that
    // descriptor.
    if (m_view != nullptr)
    {
        ::munmap(m_view, m_viewSize);
        m_view = nullptr;
    }
    m_viewSize = 0;
    ::close(m_fd); // releases the record lock of this open file as well
    m_fd = -1;
    m_locked = false;
    return true;
}

bool CDiskFile::Flush()
{
    return IsOpen() && ::fsync(m_fd) == 0;
}

// On input `*count` is the number of bytes wanted; on output it is the number read, or kEndOfFile
// when nothing was left. A count of 0 reads nothing and succeeds.
bool CDiskFile::Read(void* buffer, unsigned* count)
{
    if (count == nullptr)
    {
        return false;
    }
    if (!IsOpen() || buffer == nullptr)
    {
        *count = 0;
        return false;
    }
    if (*count == 0)
    {
        return true;
    }
    static_cast<unsigned char*>(buffer)[0] = 0;
    ssize_t got;
    do
    {
        got = ::read(m_fd, buffer, *count);
    } while (got < 0 && errno == EINTR);
    if (got < 0)
    {
        *count = 0;
        return false;
    }
    *count = got == 0 ? kEndOfFile : static_cast<unsigned>(got);
    return true;
}

bool CDiskFile::ReadAll(CUtf8String& out)
{
    out.Empty();
    if (!IsOpen())
    {
        return false;
    }
    // Appends reserve exactly what they add; one reservation up front keeps the whole read linear.
    struct stat st;
    off_t position = ::lseek(m_fd, 0, SEEK_CUR);
    if (::fstat(m_fd, &st) == 0 && position >= 0 && st.st_size > position &&
        st.st_size - position < static_cast<off_t>(UINT32_MAX))
    {
        // The extra byte leaves room for the terminator. A remainder of UINT32_MAX bytes or more
        // gets no reservation and is read all the same.
        out.Reserve(static_cast<unsigned>(st.st_size - position) + 1);
    }
    char chunk[1024];
    bool any = false;
    while (true)
    {
        unsigned count = sizeof chunk;
        if (!Read(chunk, &count))
        {
            out.Empty();
            return false;
        }
        if (count == kEndOfFile)
        {
            // True only when at least one byte was read, so an empty remainder gives false with
            // `out` empty.
            return any;
        }
        if (!out.Append(chunk, 0, count))
        {
            out.Empty();
            return false;
        }
        any = true;
    }
}

bool CDiskFile::ReadByte(unsigned char* value)
{
    if (value == nullptr)
    {
        return false;
    }
    *value = 0;
    unsigned count = 1;
    // At the end of the file the count comes back as kEndOfFile, not 1, so the call returns false.
    return Read(value, &count) && count == 1;
}

bool CDiskFile::ReadInt32(unsigned* value)
{
    if (value == nullptr)
    {
        return false;
    }
    *value = 0;
    unsigned count = sizeof *value;
    // The value is read in the machine's byte order; a short read returns false, and the position
    // has still moved.
    return Read(value, &count) && count == sizeof *value;
}

bool CDiskFile::WriteByte(unsigned char value)
{
    unsigned count = 1;
    return Write(&value, &count) && count == 1;
}

// The value is written in the machine's byte order, matching ReadInt32.
bool CDiskFile::WriteInt32(unsigned value)
{
    unsigned count = sizeof value;
    return Write(&value, &count) && count == sizeof value;
}

bool CDiskFile::WriteInt64(std::uint64_t value)
{
    unsigned count = sizeof value;
    return Write(&value, &count) && count == sizeof value;
}

bool CDiskFile::Lock()
{
    if (!IsOpen())
    {
        return false;
    }
    // Open-file-description locks belong to this open file rather than to the process, so a second
    // object on the same file conflicts and closing another descriptor does not drop the lock. A
    // descriptor opened only for reading cannot hold a write lock.
    int access = ::fcntl(m_fd, F_GETFL) & O_ACCMODE;
    struct flock lock = {};
    lock.l_type = access == O_RDONLY ? F_RDLCK : F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0; // the whole file, however it grows
    // F_OFD_SETLK does not wait: a lock held elsewhere makes the call fail at once.
    if (::fcntl(m_fd, F_OFD_SETLK, &lock) != 0)
    {
        return false;
    }
    m_locked = true;
    return true;
}

bool CDiskFile::Unlock()
{
    if (!IsOpen() || !m_locked)
    {
        return false;
    }
    // The zeroed length means the whole file, which is the same range that Lock takes.
    struct flock lock = {};
    lock.l_type = F_UNLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(m_fd, F_OFD_SETLK, &lock) != 0)
    {
        return false;
    }
    m_locked = false;
    return true;
}

bool CDiskFile::IsLocked()
{
    if (!IsOpen())
    {
        return false;
    }
    if (m_locked)
    {
        return true;
    }
    // Asking instead of taking and releasing the lock: nothing changes hands.
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    // A failed query counts as locked, so the caller does not go ahead on the file.
    if (::fcntl(m_fd, F_OFD_GETLK, &probe) != 0)
    {
        return true;
    }
    return probe.l_type != F_UNLCK;
}

// Returns the line without its LF and with every CR dropped, wherever it stands. It gives null at
// the end of the file, and an empty string for an empty line.
char* CDiskFile::ReadLine()
{
    if (!IsOpen())
    {
        return nullptr;
    }
    try
    {
        // Reads in chunks and gives back what follows the line, so the file position ends just past
        // the LF as with a byte-by-byte read. Pipes and the like cannot seek back: one byte at a time.
        struct stat st;
        bool seekable = ::fstat(m_fd, &st) == 0 && S_ISREG(st.st_mode);
        char chunk[1024];
        size_t want = seekable ? sizeof chunk : 1;
        std::string line;
        bool any = false;
        while (true)
        {
            ssize_t got = ::read(m_fd, chunk, want);
            if (got < 0 && errno == EINTR)
            {
                continue;
            }
            if (got <= 0)
            {
                break;
            }
            any = true;
            const char* lf = static_cast<const char*>(std::memchr(chunk, '\n', static_cast<size_t>(got)));
            size_t used = lf == nullptr ? static_cast<size_t>(got) : static_cast<size_t>(lf - chunk);
            for (size_t i = 0; i < used; ++i)
            {
                if (chunk[i] != '\r')
                {
                    line.push_back(chunk[i]);
                }
            }
            if (lf != nullptr)
            {
                // For example, reading "ab\r\ncd" gets 6 bytes with the LF at index 3: the line is
                // "ab", the 2 bytes "cd" are given back, and the next read starts there.
                off_t rest = static_cast<off_t>(got) - static_cast<off_t>(used + 1);
                if (rest > 0)
                {
                    ::lseek(m_fd, -rest, SEEK_CUR);
                }
                break;
            }
        }
        return any ? MallocCopy(line) : nullptr;
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

// `*count` comes back as the number of bytes written; a zero-byte write stops the loop and still
// returns true, so callers compare the count.
bool CDiskFile::Write(const void* buffer, unsigned* count)
{
    if (count == nullptr)
    {
        return false;
    }
    if (!IsOpen() || (buffer == nullptr && *count != 0))
    {
        *count = 0;
        return false;
    }
    const char* bytes = static_cast<const char*>(buffer);
    size_t done = 0;
    while (done < *count)
    {
        ssize_t put = ::write(m_fd, bytes + done, *count - done);
        if (put < 0 && errno == EINTR)
        {
            continue;
        }
        if (put < 0)
        {
            *count = static_cast<unsigned>(done);
            return false;
        }
        if (put == 0)
        {
            break;
        }
        done += static_cast<size_t>(put);
    }
    *count = static_cast<unsigned>(done);
    return true;
}

bool CDiskFile::WriteLine(const char* text)
{
    const char* line = text == nullptr ? "" : text;
    size_t length = std::strlen(line);
    if (length > UINT32_MAX)
    {
        return false;
    }
    unsigned count = static_cast<unsigned>(length);
    if (!Write(line, &count) || count != length)
    {
        return false;
    }
    count = 2;
    // Lines end in CR LF, which is what ReadLine strips when it reads them.
    return Write("\r\n", &count) && count == 2;
}

// Origins 0, 1 and 2 count from the start, the current position and the end. The target is clamped
// to the file size: with 100 bytes, Seek(-10, 2) gives 90 and Seek(50, 2) gives 100. Any failure
// returns 0, the same value as the start of the file.
long CDiskFile::Seek(long offset, int origin)
{
    struct stat st;
    if (!IsOpen() || ::fstat(m_fd, &st) != 0)
    {
        return 0;
    }
    off_t base;
    switch (origin)
    {
    case 0:
        base = 0;
        break;
    case 1:
        base = ::lseek(m_fd, 0, SEEK_CUR);
        break;
    case 2:
        base = st.st_size;
        break;
    default:
        return 0;
    }
    off_t target;
    if (base < 0 || __builtin_add_overflow(base, static_cast<off_t>(offset), &target) || target < 0)
    {
        return 0;
    }
    if (target > st.st_size)
    {
        target = st.st_size;
    }
    off_t position = ::lseek(m_fd, target, SEEK_SET);
    return position < 0 ? 0 : static_cast<long>(position);
}

bool CDiskFile::Truncate(long size)
{
    if (size < 0)
    {
        return false;
    }
    if (IsOpen())
    {
        // Cutting a mapped file under its view would fault the next access to the cut pages.
        return m_mode != kModeRead && m_view == nullptr && ::ftruncate(m_fd, size) == 0;
    }
    if (m_path.IsEmpty())
    {
        return false;
    }
    // Without O_CREAT, a file that does not exist cannot be truncated here.
    int fd = OpenRetry(m_path.GetString(), O_WRONLY | O_CLOEXEC, 0);
    if (fd < 0)
    {
        return false;
    }
    bool ok = ::ftruncate(fd, size) == 0;
    ::close(fd);
    return ok;
}

void* CDiskFile::MapView(unsigned* size, int mode)
{
    if (size != nullptr)
    {
        *size = 0;
    }
    if (IsOpen())
    {
        // Any open descriptor and view are given up, and the mode changes even when the mapping
        // later fails.
        Close();
    }
    m_mode = mode;
    if (m_path.IsEmpty() || (mode != kModeRead && mode != kModeWrite && mode != kModeAppend))
    {
        return nullptr;
    }
    // A writable mapping needs read access too, and the write modes' truncating or appending would
    // only destroy or miss the bytes to be mapped: the existing file is opened as it is.
    int fd = OpenRetry(m_path.GetString(), (mode == kModeRead ? O_RDONLY : O_RDWR) | O_CLOEXEC, 0);
    if (fd < 0)
    {
        return nullptr;
    }
    // The descriptor is stored before the checks below, so an early return still leaves it for
    // Close or the destructor to release.
    m_fd = fd;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
        static_cast<std::uint64_t>(st.st_size) > UINT32_MAX)
    {
        return nullptr; // an empty file has nothing to map; the size would not fit the contract
    }
    int protection = mode == kModeRead ? PROT_READ : PROT_READ | PROT_WRITE;
    // With MAP_SHARED, stores through a writable view reach the file itself; the view lasts until
    // Close unmaps it.
    void* view = ::mmap(nullptr, static_cast<size_t>(st.st_size), protection, MAP_SHARED, fd, 0);
    if (view == MAP_FAILED)
    {
        return nullptr;
    }
    m_view = view;
    m_viewSize = static_cast<std::uint32_t>(st.st_size);
    if (size != nullptr)
    {
        *size = m_viewSize;
    }
    return m_view;
}
