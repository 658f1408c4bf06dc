#pragma once

// The database engine's error codes and their fixed texts. Callers show a text by its code, so the
// numbers never change; codes 22 and 23 were added after the original set so that a statement that
// waited too long for another writer is never taken for one a unique key refused.

enum DbErrorCode : int
{
    DbErrNone = 0,
    DbErrDllPathNotExist = 1,
    DbErrFileNotExist = 2,
    DbErrEngineNotLoaded = 3,
    DbErrEngineNotInited = 4,
    DbErrNotConnected = 5,
    DbErrOutOfMemory = 6,
    DbErrQueryFailed = 7,
    DbErrNotBoolean = 8,
    DbErrUnknownMethod = 9,
    DbErrIncorrectContentType = 10,
    DbErrNullQueryString = 11,
    DbErrBadContentLength = 12,
    DbErrContentLengthDiscrepancy = 13,
    DbErrCanNotOpenFile = 14,
    DbErrCanNotUseDatabase = 15,
    DbErrCanNotRollBack = 16,
    DbErrCanNotCommit = 17,
    DbErrCanNotCreateTable = 18,
    DbErrCanNotDeleteTable = 19,
    DbErrUnknownObject = 20,
    DbErrCanNotInitialize = 21,
    // The database stayed locked by another connection past the busy time-out: worth a retry.
    DbErrLocked = 22,
    // The statement was refused by a unique key or another constraint (a duplicate row).
    DbErrConstraint = 23
};

constexpr int kDbErrorCodeCount = 24;

// Indexed by the code.
extern const char* const g_dbErrorMessages[kDbErrorCodeCount];
