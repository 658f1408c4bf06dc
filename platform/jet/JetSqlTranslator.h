#pragma once

// Turns one Jet SQL statement into SQLite SQL.
//
// What changes: UTF-16LE hexadecimal text literals (0x4100...), '...' and "..." strings and
// numbers become bound parameters (numbered ?N) in SELECT, INSERT, UPDATE and DELETE, so that a
// statement shape always gives the same text (DDL keeps them inline: SQLite binds nothing there);
// `+` next to a text literal and `&` join strings; DELETE * FROM loses the *; SET t.c= loses
// the t.; true/false become -1/0; Now() and Date() read the local clock; [names] become quoted
// names; SELECT TOP n becomes LIMIT n. DateDiff is a function the connection registers.
//
// What is refused (kJetErrCommand): a second statement after the first, unterminated strings or
// names, characters Jet SQL does not have outside literals (SQLite's parameter and comment marks
// among them), and TOP n PERCENT or TOP in a compound query.

#include "platform/jet/JetValue.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A name as SQLite reads it between double quotes (every " doubled).
std::string JetQuotedName(const std::string& name);

struct JetTranslation
{
    std::string sql;
    std::vector<JetValue> parameters; // ?1, ?2, ... in order
    bool bindsLiterals = false;       // a data statement: its text is a reusable shape
    bool modifiesRows = false;        // INSERT, UPDATE or DELETE
};

class JetSqlTranslator
{
public:
    // The translated text of a data statement is kept per shape (the statement with its literals
    // blanked, see JetSqlTokenizer::Shape) for every thread, so a statement whose shape was seen
    // is only scanned for its literals.
    static JetTranslation Translate(std::string_view jetSql);

    static std::size_t CachedShapeCount();
    static void ClearShapeCache();
};
