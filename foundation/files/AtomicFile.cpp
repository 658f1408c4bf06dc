/*
 * Replaces a whole file by writing a uniquely named sibling and renaming it over the target, so
 * readers see either the old contents or the new ones. Symbolic links are resolved first, an
 * existing file's permission bits are copied to the new one, and on any failure the sibling is
 * removed and the reason is put into the optional error text. WriteFileIfChanged puts a byte
 * comparison and parent-folder creation in front of this.
 */
#include "foundation/files/AtomicFile.h"

#include "foundation/files/CDiskFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace
{

// The message names the path the caller gave, not the resolved target.
void SetError(CUtf8String* error, const char* path, int code)
{
    if (error != nullptr)
        error->Format("Cannot write \"%s\": %s", path, std::strerror(code));
}

// Loops until every byte is written, since write may accept fewer bytes than it was given.
bool WriteAll(int fd, std::string_view data)
{
    std::size_t written = 0;
    while (written < data.size())
    {
        const ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        if (n > 0)
            written += static_cast<std::size_t>(n);
        else if (n == 0)
            errno = EIO;
        // A zero-byte write counts as EIO, so the loop cannot spin forever; only EINTR makes it
        // try again.
        if (n <= 0 && errno != EINTR)
            return false;
    }
    return true;
}

// Whether the file at `path` holds exactly `data`; false when it cannot be read.
bool HoldsExactly(const char* path, std::string_view data)
{
    // The size is checked first, so a file of the wrong length is never read.
    struct stat info = {};
    if (::stat(path, &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::uint64_t>(info.st_size) != data.size())
        return false;
    CDiskFile file(path, CDiskFile::kModeRead);
    if (!file.Open())
        return false;
    CUtf8String text;
    file.ReadAll(text);
    return std::string_view(text.GetString(), text.GetLength()) == data;
}

// The file a path names: a symbolic link's target (a user's configuration file often is a link into
// a folder of their own), else the path itself.
std::string ResolvedTarget(const char* path)
{
    struct stat info = {};
    // realpath follows the whole chain of links; if it fails, the path itself is used.
    if (::lstat(path, &info) == 0 && S_ISLNK(info.st_mode))
    {
        if (char* real = ::realpath(path, nullptr))
        {
            std::string resolved(real);
            std::free(real);
            return resolved;
        }
    }
    return path;
}

} // namespace

bool WriteFileAtomically(const char* path, std::string_view data, mode_t mode, CUtf8String* error,
                         WriteDurability durability)
{
    if (path == nullptr)
    {
        SetError(error, "", EINVAL);
        return false;
    }
    // The rename replaces the file a link points to, never the link.
    const std::string target = ResolvedTarget(path);
    const std::size_t cut = target.rfind(CDiskFile::kPathSeparator);
    // The folder keeps its trailing separator, so the joins below need none. For example
    // "/home/u/.config/app.conf" gives "/home/u/.config/" and "app.conf", and a temporary such as
    // "/home/u/.config/.app.conf.1a2b3c4d.tmp".
    const std::string folder = cut == std::string::npos ? std::string() : target.substr(0, cut + 1);
    const std::string name = target.substr(folder.size());
    // A path ending in a separator names no file.
    if (name.empty())
    {
        SetError(error, target.c_str(), EINVAL);
        return false;
    }

    // An existing file keeps its permission bits (a user's private mimeapps.list stays private).
    struct stat existing = {};
    const bool keepMode = ::stat(target.c_str(), &existing) == 0;

    std::random_device random;
    std::string temporary;
    int fd = -1;
    // O_EXCL stops an existing file from being reused. Up to 16 random names are tried on EEXIST,
    // and any other error ends the search at once.
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt)
    {
        char suffix[16];
        std::snprintf(suffix, sizeof(suffix), ".%08x", static_cast<unsigned>(random()));
        temporary = folder + "." + name + suffix + ".tmp";
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
    {
        SetError(error, path, errno);
        return false;
    }

    int code = 0;
    // The mask 07777 takes the set-id and sticky bits as well as the permission bits, and leaves
    // out the file type.
    if (keepMode && ::fchmod(fd, existing.st_mode & 07777) != 0)
        code = errno;
    // The data must be on disk before the rename makes it the file.
    if (code == 0 && (!WriteAll(fd, data) || (durability == WriteDurability::Durable && ::fsync(fd) != 0)))
        code = errno;
    // Close can report a write error that was held back, so its failure also cancels the rename.
    if (::close(fd) != 0 && code == 0)
        code = errno;
    if (code == 0 && ::rename(temporary.c_str(), target.c_str()) != 0)
        code = errno;
    // The unlink removes the temporary on every failure, including a failed rename, so no stray
    // file is left behind.
    if (code != 0)
    {
        ::unlink(temporary.c_str());
        SetError(error, path, code);
        return false;
    }
    return true;
}

bool WriteFileIfChanged(const char* path, std::string_view data, mode_t mode, CUtf8String* error,
                        bool* written, WriteDurability durability)
{
    if (written != nullptr)
        *written = false;
    if (path == nullptr)
    {
        SetError(error, "", EINVAL);
        return false;
    }
    // An identical file is left alone, so it is not rewritten and `written` stays false.
    if (HoldsExactly(path, data))
        return true;
    CUtf8String folder;
    // A bare name has no directory part, so it is written in the current folder and no folder is
    // created.
    if (CDiskFile(path).GetDirectory(folder))
    {
        CDiskFile folderFile(folder.GetString());
        if (!folderFile.IsDirectory() && !folderFile.CreateDirectories())
        {
            // CreateDirectories may fail without setting errno; EACCES then stands in as the
            // reason.
            SetError(error, path, errno != 0 ? errno : EACCES);
            return false;
        }
    }
    if (!WriteFileAtomically(path, data, mode, error, durability))
        return false;
    if (written != nullptr)
        *written = true;
    return true;
}
