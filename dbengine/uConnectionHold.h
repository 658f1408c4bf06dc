#pragma once

// Keeps the connections of one database open between the engine objects that use it, for as long
// as it lives: an engine object that closes leaves its connection (with its prepared statements)
// to the next one that opens the same database. When the last hold of the database goes, the
// database's log is checkpointed and the kept connections close (see JetConnectionPool). A
// refresh pass holds each list while its feed jobs run; nothing can compact a held list.

#include <memory>

class uConnectionHold
{
public:
    // The database as setConnection takes it (a connection string).
    explicit uConnectionHold(const char* connection);
    ~uConnectionHold();
    uConnectionHold(const uConnectionHold&) = delete;
    uConnectionHold& operator=(const uConnectionHold&) = delete;

private:
    struct Hold;
    std::unique_ptr<Hold> m_hold;
};
