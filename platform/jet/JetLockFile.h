#pragma once

// Jet's lock file, emulated: "<database without extension>.ldb" exists beside a database while
// a connection of ours has it open, so that "is the lock file there?" answers "is the database
// in use?" as the compaction asks it.
//
// Within the process the file is reference-counted per database (one per canonical path).
// Across processes every holder keeps a shared flock on it; the last holder to leave gets the
// exclusive lock and removes the file. A stale file left by a crashed process is taken over and
// removed by the next last holder.

#include <string>

class JetLockFile
{
public:
    // Creates or joins the lock file of an existing database; throws JetError when the file
    // cannot be created (a folder we cannot write to).
    explicit JetLockFile(const std::string& databasePath);
    ~JetLockFile();
    JetLockFile(const JetLockFile&) = delete;
    JetLockFile& operator=(const JetLockFile&) = delete;

    const std::string& Path() const { return m_lockPath; }

    // The lock file name of a database: the file name's extension replaced by ".ldb" (added when
    // the name has none).
    static std::string PathFor(const std::string& databasePath);
    // What identifies a database within the process: its canonical path (the path as given when
    // it cannot be resolved).
    static std::string KeyFor(const std::string& databasePath);

private:
    std::string m_key;
    std::string m_lockPath;
};
