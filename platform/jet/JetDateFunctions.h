#pragma once

// Jet's DateDiff(interval, date1, date2) as an SQLite function: the number of interval
// boundaries crossed from date1 to date2 ('d' days, 'h' hours, 'n' minutes, 's' seconds; the
// intervals the list statements use). Dates are the texts this layer stores ("YYYY-MM-DD",
// optionally followed by " HH:MM[:SS]" or with 'T' before the time; '/' also separates the
// date parts), "M/D/YYYY" texts as Jet reads them in SQL, or numbers counted in days from
// 1899-12-30. A Null argument gives Null; a text that is no date is a type mismatch.

struct sqlite3;

void JetRegisterDateFunctions(sqlite3* db);
