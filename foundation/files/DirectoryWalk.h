#pragma once

// Directory walks behind CDiskFile, and the file-system operations of CDiskFile built on them (its
// static walkers are defined in DirectoryWalk.cpp). They work on directory descriptors (openat,
// unlinkat, fdopendir): the process's current directory is never changed, and removal never follows
// a symbolic link, so a link inside a tree being deleted is removed itself while what it points at
// survives. Nothing here throws; failures are reported as false.

#include <string>
#include <vector>

// The path without trailing separators (the root keeps its one). May throw std::bad_alloc.
std::string WithoutTrailingSeparators(const char* path);

// malloc'd copy for callers that release with free; null when memory runs out.
char* MallocCopy(const std::string& text);

// The process's current directory; empty when it cannot be read. May throw std::bad_alloc.
std::string CurrentDirectoryPath();

// The folder with every symbolic link resolved; empty when it cannot be resolved.
std::string ResolvedFolderPath(const char* path);

// Absolute path by text alone, for paths that need not exist: relative paths are taken against the
// current directory and "." and ".." folded. Empty on failure. May throw std::bad_alloc.
std::string LexicallyAbsolutePath(const char* path);

// The names inside a folder ("." and ".." left out), sorted byte-wise so that listings do not
// depend on the file system's order. False when the folder cannot be read.
bool ReadDirectoryNames(const char* path, std::vector<std::string>& names);

// Removes a folder and everything in it. Entries that cannot be removed are left and the walk goes
// on; the result is that of removing the folder itself. A symbolic link named as `path` is not a
// folder here: nothing is removed and the result is false.
bool RemoveDirectoryTree(const char* path);

// Renames a file, folder or link without ever replacing an existing target. Across file systems the
// source is copied (folders with everything in them, links as links) and then removed; a failed
// copy removes what it created and leaves the source alone.
bool MovePathNoReplace(const char* source, const char* target);
