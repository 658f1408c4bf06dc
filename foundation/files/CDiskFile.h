#pragma once

// The one file abstraction: a UTF-8 path, an open mode and, while open, a file descriptor and an
// optional memory map of the file. Most users never open it and use it as a path value (join, split,
// test, copy, move, delete). Failures are reported as false, 0, -1 or null; nothing throws.
//
// Directory walks (listing, tree deletion, directory copies, absolute paths) work relative to
// directory descriptors: they never change the process's current directory, so they may run beside
// each other on several threads, and tree deletion never follows a symbolic link.

#include "foundation/text/CUtf8String.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <list>
#include <string>

class CDiskFile
{
public:
    // The only path separator; every path rule below is stated for it.
    static constexpr char kPathSeparator = '/';

    // Open modes.
    static constexpr int kModeRead = 1;   // existing file, reading
    static constexpr int kModeWrite = 2;  // created when missing, emptied
    static constexpr int kModeAppend = 4; // created when missing, writing after its end

    // Copy policies of CopyFileByPolicy and CopyDirectoryFiles.
    static constexpr int kCopyAlways = 0;
    static constexpr int kCopyIfNewer = 1;   // skip when the target is newer than the source
    static constexpr int kCopyIfMissing = 2; // skip when the target exists

    // Read: count reported at end of file.
    static constexpr unsigned kEndOfFile = 0xFFFFFFFFu;

    // Construction and path shaping. Joining puts exactly one separator between a non-empty folder
    // and a name (one leading separator of the name is dropped); an empty folder adds none.
    CDiskFile();
    explicit CDiskFile(const char* path, int mode = kModeRead);
    CDiskFile(const char* dir, const char* name, int mode = kModeRead);
    CDiskFile(const char* a, const char* b, const char* c, int mode = kModeRead);
    // Copies take the path and the mode only, never the open file.
    CDiskFile(const CDiskFile& other);
    // Closes this object's file first.
    CDiskFile& operator=(const CDiskFile& other);
    virtual ~CDiskFile();

    void SetMode(int mode) { m_mode = mode; }
    int GetMode() const { return m_mode; }
    // Returns whether something exists at the new path.
    bool SetPath(const char* path);
    const CUtf8String& GetPath() const { return m_path; }
    // Appends a component by the joining rule; false for null.
    bool AppendPathPart(const char* part);
    // The same, returning the object for chaining.
    CDiskFile& JoinPathPart(const char* part);
    // Text behind the last separator (the whole path when there is none); points into the path.
    const char* GetFileName() const;
    // The path up to and including the last separator; false when that is empty.
    bool GetDirectory(CUtf8String& out) const;
    // Trailing separators removed, then the last component replaced.
    bool ReplaceFileName(const char* name);
    // Absolute form: symbolic links of existing folders resolved, a missing path made absolute
    // against the current directory with "." and ".." folded. False when no form can be had.
    bool GetFullPath(CUtf8String& out) const;
    // Stores the absolute form (when one can be had) and returns the path text.
    const char* MakeAbsolute();
    bool SetToCurrentDirectory();

    // Tests and attributes. A name starting with '.' is hidden; a path we cannot write is read-only.
    static bool FileExists(const char* path);
    bool Exists() const;
    static bool IsFilePath(const char* path);
    bool IsFile() const;
    static bool IsDirectoryPath(const char* path); // one trailing separator ignored
    bool IsDirectory() const;
    static std::int64_t GetFileSizeOfPath(const char* path); // 0 unless a regular file
    std::int64_t GetSize() const;
    static std::time_t GetFileTimeOfPath(const char* path); // modification time, 0 unless a regular file
    std::time_t GetModifiedTime() const;
    static bool IsNormalFilePath(const char* path); // exists and not hidden
    static bool IsPlainFilePath(const char* path);  // normal, writable, a regular file or a folder
    static bool IsExecutablePath(const char* path); // extension ".exe", any case
    // Removes every \ / : * ? < > | from a name in place.
    static void MakeSafeFileName(char* name);
    static void MakeSafeFileName(CUtf8String& name);
    // A relative name that stays inside the folder it is joined to: not null or empty, not
    // absolute, and each component (between separators) neither empty nor "." nor "..". The number
    // of components goes to `components` (when given; 0 when refused).
    static bool IsContainedRelativePath(const char* path, int* components = nullptr);

    // Opening, reading and writing.
    bool Open();
    bool Close(); // false when not open
    bool IsOpen() const { return m_fd != -1; }
    bool Flush();
    // count in and out; at end of file count becomes kEndOfFile and the result is true; a failed read
    // sets it to 0 and returns false.
    bool Read(void* buffer, unsigned* count);
    // The rest of the file as text; true when anything was read.
    bool ReadAll(CUtf8String& out);
    // A descriptor reading `path` (links followed) only when it names a regular file: a FIFO, a
    // device or a folder is refused (errno EINVAL, or EISDIR for a folder) without waiting for a
    // writer. -1 on failure; the caller closes the descriptor.
    static int OpenRegularFile(const char* path);
    // The whole regular file `path` into `out` when it holds at most `maxBytes`; false with errno
    // EFBIG when it holds more (nothing of it kept), and as OpenRegularFile for anything else.
    static bool ReadRegularFile(const char* path, std::size_t maxBytes, std::string& out);
    // True only when all bytes were read (native byte order).
    bool ReadByte(unsigned char* value);
    bool ReadInt32(unsigned* value);
    bool WriteByte(unsigned char value);
    bool WriteInt32(unsigned value);
    bool WriteInt64(std::uint64_t value);
    // Whole-file record locks per open file (a second object in this process conflicts too). A
    // reading object takes a shared lock, a writing one an exclusive lock.
    bool Lock();
    bool Unlock();
    bool IsLocked();
    // The next line without CR and LF as a malloc'd text (caller frees); null when nothing was read.
    char* ReadLine();
    bool Write(const void* buffer, unsigned* count);
    // The text, then CR LF.
    bool WriteLine(const char* text);
    // origin 0 start, 1 current, 2 end; clamped to the end of file. The new position, 0 on failure.
    long Seek(long offset, int origin);
    // On the open file (refused when reading) or, when closed, on the existing file.
    bool Truncate(long size);
    // Maps the whole file (re-opening it in `mode`): read-only for kModeRead, else a shared writable
    // view of the existing bytes (nothing is truncated or appended). Null for an empty file or on
    // failure. Valid until Close.
    void* MapView(unsigned* size, int mode);

    // File-system operations.
    // Closes, removes a regular file; true when nothing exists at the path afterwards.
    bool Delete();
    // Closes and renames a file or folder; never replaces an existing target; copies and deletes
    // across file systems. On success the path becomes the target.
    bool MoveTo(const char* target);
    bool MoveTo(const CDiskFile& target);
    static bool CopyFileByPolicy(const char* source, const char* target, int policy);
    bool CopyTo(const CDiskFile& target) const;
    // One level; false for an empty path or when something exists there.
    static bool MakeDirectory(const char* path);
    // Creates every missing parent first.
    bool CreateDirectories();
    // Removes a folder with everything in it; symbolic links inside are removed, never followed.
    // True when the path is not a folder.
    static bool DeleteDirectoryTree(const char* path);
    bool DeleteTree();
    // malloc'd array of malloc'd names ("." and ".." left out), ended by null; caller frees each.
    static char** ListDirectory(const char* path);
    // One entry per name in this folder: the absolute folder path joined with the name.
    bool List(std::list<CDiskFile>& entries) const;
    // malloc'd absolute form; null unless the path is a file or a folder.
    static char* GetAbsolutePath(const char* path);
    // Copies the files directly inside `source` into `target` (created, one level, when missing).
    // True when every entry was copied; folders are not descended into and count as failures.
    static bool CopyDirectoryFiles(const char* source, const char* target, int policy = kCopyAlways);
    static bool CopyNewerDirectoryFiles(const char* source, const char* target);
    bool CopyFilesFrom(const char* source);
    bool CopyFilesFrom(const CDiskFile& source);
    bool CopyFilesTo(const char* target) const;
    bool CopyFilesTo(const CDiskFile& target) const;
    static bool WriteDirectoryListing(FILE* stream, const char* path);

private:
    CUtf8String m_path;
    int m_mode;
    int m_fd;
    void* m_view;
    std::uint32_t m_viewSize;
    bool m_locked; // this object holds the lock taken by Lock
};
