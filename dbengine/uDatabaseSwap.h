#pragma once

// Puts a compacted copy in the place of a list database without ever losing it.
//
// claim() takes the database's ".ldb" lock file for itself: it creates the file (refused when it
// exists: a connection has the database open) and holds an exclusive lock on it, so that a
// connection opening meanwhile waits until the swap is over instead of writing into a file about
// to be replaced. replace() then renames the copy over the database in one step; the old file is
// never truncated or deleted first. The destructor gives the lock file up.

#include <string>

class uDatabaseSwap
{
public:
    uDatabaseSwap(std::string database, std::string copy);
    ~uDatabaseSwap();
    uDatabaseSwap(const uDatabaseSwap&) = delete;
    uDatabaseSwap& operator=(const uDatabaseSwap&) = delete;

    // False when the database is in use or the lock file cannot be made.
    bool claim();
    // Renames the copy over the database (claim() first). False, with the copy removed and the
    // database untouched, when the copy is missing or empty or the database has unsaved log pages.
    bool replace();

    const std::string& errorText() const { return m_errorText; }
    // Whether the last refusal was because a connection holds the database.
    bool inUse() const { return m_inUse; }

private:
    bool fail(const std::string& text);

    std::string m_database;
    std::string m_copy;
    std::string m_lockPath;
    std::string m_errorText;
    int m_lockFd = -1;
    bool m_inUse = false;
};
