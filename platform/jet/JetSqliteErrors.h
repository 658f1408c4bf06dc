#pragma once

// One place that turns an SQLite result into the layer's error: constraint failures, lock
// time-outs and missing tables each keep their own HRESULT.

#include "platform/jet/JetError.h"

#include <string>

struct sqlite3;

constexpr const char* kJetProviderSource = "SQLite";

JetError JetErrorFromSqlite(int resultCode, const std::string& message);
// Throws the error for a failed result (anything but OK, ROW and DONE), with the connection's
// message.
void JetCheckSqlite(sqlite3* db, int resultCode);

// The path to hand SQLite for a file name: absolute, so that SQLite (built to accept URI file
// names) never reads a Data Source such as "file:x?mode=rwc" as a URI with options.
std::string JetSqlitePath(const std::string& path);

// Sets the library up once for the whole process, before the first connection: memory statistics
// off, because keeping them takes one process-wide mutex on every allocation, and the refresh
// jobs, each with a connection of its own, would queue on it.
void JetPrepareSqliteLibrary();
