#pragma once

// The abstract database engine the rest of the system talks to. Every operation works on one
// connection. Texts in are NUL-terminated UTF-8; a `where` text is the condition without the word
// WHERE and a `tail` is appended after it (e.g. an ORDER BY clause); null adds nothing. Failures
// are reported as false, 0, -1 or null with an error code (DbErrorCode) and text kept in the
// object; nothing throws. Heap blocks handed out are released by the caller with free().

#include "dbengine/DbErrorCode.h"
#include "foundation/text/CUtf8String.h"

#include <cstddef>
#include <list>

class CDbEngineBase
{
public:
    CDbEngineBase();
    virtual ~CDbEngineBase();
    CDbEngineBase(const CDbEngineBase&) = delete;
    CDbEngineBase& operator=(const CDbEngineBase&) = delete;

    // Stores the texts (null connection string or database name taken as "") and opens.
    virtual bool setConnection(const char* connection, const char* databaseName, const char* user,
                               const char* password) = 0;
    virtual bool open() = 0;
    virtual void close() = 0;
    virtual bool isOk() const;
    virtual bool isConnected() const;
    virtual bool execute(const char* sql) = 0;
    // Rows in the statement's result.
    virtual int executeCount(const char* sql) = 0;
    // Runs an INSERT; the new row's key (0 when there is none).
    virtual int executeInsert(const char* sql) = 0;
    virtual int getLastInsertId() = 0;
    virtual bool getColumnNames(const char* table, std::list<CUtf8String>& names) = 0;
    virtual bool updateText(const char* table, const char* column, const char* value,
                            const char* where = nullptr) = 0;
    virtual bool updateInt(const char* table, const char* column, int value, const char* where = nullptr) = 0;
    virtual bool selectText(const char* table, const char* column, CUtf8String& out,
                            const char* where = nullptr) = 0;
    // Copies the first row's text with its NUL into buffer[bufferSize]; a text that does not fit
    // fails and leaves an empty buffer.
    virtual bool selectTextToBuffer(const char* table, const char* column, char* buffer,
                                    std::size_t bufferSize, const char* where = nullptr) = 0;
    virtual bool selectIntTo(const char* table, const char* column, int* out,
                             const char* where = nullptr) = 0;
    virtual bool deleteRows(const char* table, const char* where = nullptr) = 0;
    virtual int selectCount(const char* table, const char* column, const char* where = nullptr) = 0;
    // As selectTextToBuffer, for the row of the 0-based index.
    virtual bool selectTextAtRow(const char* table, const char* column, char* buffer, std::size_t bufferSize,
                                 int row, const char* where = nullptr) = 0;
    virtual bool selectIntAtRow(const char* table, const char* column, int* out, int row,
                                const char* where = nullptr) = 0;
    // Heap copy of the first row's text (caller frees); null when there is none.
    virtual char* selectTextCopy(const char* table, const char* column, const char* where = nullptr) = 0;
    virtual int selectInt(const char* table, const char* column, const char* where = nullptr) = 0;
    // Heap block of 2 * rows ints, the values from its start and zeros after (caller frees); null
    // when there are no rows.
    virtual int* selectIntArray(const char* table, const char* column, const char* where = nullptr,
                                const char* tail = nullptr) = 0;
    virtual bool selectIntList(const char* table, const char* column, std::list<int>& out,
                               const char* where = nullptr, const char* tail = nullptr) = 0;
    virtual bool selectTextList(const char* table, const char* column, std::list<CUtf8String>& out,
                                const char* where = nullptr, const char* tail = nullptr) = 0;
    virtual bool getTableNames(std::list<CUtf8String>& names) = 0;
    // One line per column on standard output, each ended by `lineEnd`.
    virtual void describeColumns(const char* table, const char* lineEnd) = 0;
    virtual bool createTable(const char* newTable, const char* templateTable) = 0;
    virtual bool deleteTable(const char* table) = 0;
    // Heap array of heap texts, one per column, ended by a null pointer; the caller frees all.
    virtual char** describeColumnsWithKeys(const char* table) = 0;
    virtual bool selectDatabase(const char* databaseName) = 0;
    // 32 lower-case hex digits and a NUL into out (at least 33 bytes).
    virtual bool md5Hex(const char* text, char* out) = 0;
    // The database's current date as text into buffer[bufferSize].
    virtual bool getServerDate(char* buffer, std::size_t bufferSize) = 0;
    virtual bool createDatabase(const char* connection) = 0;
    virtual bool compactDatabase(const char* sourceConnection, const char* destinationConnection) = 0;
    virtual int getErrorCode() const;
    // Sets the error text to the fixed text of the current code and returns it.
    virtual const CUtf8String& getErrorText();

    const CUtf8String& getDatabaseName() const { return m_databaseName; }
    const CUtf8String& getConnectionString() const { return m_connectionString; }

protected:
    // The code with its fixed text, or with a text of its own.
    void setError(int code);
    void setError(int code, const CUtf8String& text);
    // Clears the code only: a text set just before (e.g. by a failed open) stays readable.
    void clearError() { m_errorCode = DbErrNone; }

    CUtf8String m_connectionString;
    CUtf8String m_databaseName;
    CUtf8String m_user;
    CUtf8String m_password;
    int m_errorCode = DbErrNone;
    CUtf8String m_errorText;
    bool m_connected = false;
};
