// Build step: turns the schema script into the template list database.
//
//   MakeTemplateDb <schema script> <database file>
//
// The database is written under a temporary name beside the target and renamed into place, so
// an interrupted build never leaves a half-made template. It is left in WAL mode (the mode is
// kept in the file), with the log checkpointed and removed, so a copy of the single file is a
// complete list database that a connection opens without changing its journal mode.

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace
{

bool Fail(const std::string& message)
{
    std::fprintf(stderr, "MakeTemplateDb: %s\n", message.c_str());
    return false;
}

bool ReadFile(const char* path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return Fail(std::string("cannot read ") + path);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

void RemoveWithCompanions(const std::string& path)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        unlink((path + suffix).c_str());
}

bool Exec(sqlite3* db, const std::string& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK)
        return true;
    const std::string message = error ? error : sqlite3_errmsg(db);
    sqlite3_free(error);
    return Fail(message);
}

bool FirstText(sqlite3* db, const char* sql, std::string& value)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        return Fail(sqlite3_errmsg(db));
    const bool row = sqlite3_step(statement) == SQLITE_ROW;
    if (row)
    {
        const unsigned char* text = sqlite3_column_text(statement, 0);
        value = text ? reinterpret_cast<const char*>(text) : "";
    }
    sqlite3_finalize(statement);
    return row || Fail(std::string("no answer to ") + sql);
}

bool Build(const std::string& script, const std::string& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
    {
        Fail(std::string("cannot create ") + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
        sqlite3_close(db);
        return false;
    }
    std::string mode, check;
    const bool ok = FirstText(db, "PRAGMA journal_mode=WAL", mode) &&
                    (mode == "wal" || Fail("the database did not enter WAL mode")) && Exec(db, "BEGIN") &&
                    Exec(db, script) && Exec(db, "COMMIT") &&
                    FirstText(db, "PRAGMA integrity_check", check) &&
                    (check == "ok" || Fail("integrity check: " + check));
    // Closing the last connection checkpoints the log into the file and deletes it.
    if (sqlite3_close(db) != SQLITE_OK)
        return Fail("cannot close " + path);
    if (ok && access((path + "-wal").c_str(), F_OK) == 0)
        return Fail("the write-ahead log of " + path + " was not checkpointed");
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: MakeTemplateDb <schema script> <database file>\n");
        return 2;
    }
    std::string script;
    if (!ReadFile(argv[1], script))
        return 1;
    const std::string target = argv[2];
    const std::string temporary = target + ".new";
    RemoveWithCompanions(temporary);
    if (!Build(script, temporary))
    {
        RemoveWithCompanions(temporary);
        return 1;
    }
    // A log left beside the old template would be replayed into the new one.
    RemoveWithCompanions(target);
    if (std::rename(temporary.c_str(), target.c_str()) != 0)
    {
        Fail("cannot rename " + temporary + " to " + target + ": " + std::strerror(errno));
        RemoveWithCompanions(temporary);
        return 1;
    }
    return 0;
}
