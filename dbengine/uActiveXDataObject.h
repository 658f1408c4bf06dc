#pragma once

// The engine over the Jet layer (platform/Jet*): one connection, one command and one recordset per
// object. SQL text for the select, update and delete families is built here; values are read from
// the first or the n-th row; tables and columns come from the provider's schema. A JetError raised
// below is caught at this class's edge: its report becomes the error text and the code 7 (22 when
// the database stayed locked, 23 when a constraint refused the statement).
//
// Row loops (executeDirect, fetchNext, getFieldText, closeRecordset) run on recordsets of their
// own, kept as a stack: a nested executeDirect inside a loop pushes a new one and its
// closeRecordset pops it, so the outer loop goes on where it was. Pair every successful
// executeDirect (also one of a statement without rows) with a closeRecordset. The select family
// uses a separate recordset and never touches a running loop.
//
// One thread at a time per object.

#include "dbengine/CDbEngineBase.h"
#include "foundation/system/CComInitGuard.h"

#include <functional>
#include <memory>
#include <vector>

class JetCommand;
class JetConnection;
class JetError;
class JetRecordset;
class JetValue;
class uBoundStatement;

class uActiveXDataObject : public CDbEngineBase
{
public:
    uActiveXDataObject();
    // Calls setConnection with the four texts: a successfully built object is open.
    uActiveXDataObject(const char* connection, const char* databaseName, const char* user,
                       const char* password);
    ~uActiveXDataObject() override;

    bool setConnection(const char* connection, const char* databaseName, const char* user,
                       const char* password) override;
    bool open() override;
    void close() override;
    bool execute(const char* sql) override;
    int executeCount(const char* sql) override;
    int executeInsert(const char* sql) override;
    int getLastInsertId() override;
    bool getColumnNames(const char* table, std::list<CUtf8String>& names) override;
    bool updateText(const char* table, const char* column, const char* value,
                    const char* where = nullptr) override;
    bool updateInt(const char* table, const char* column, int value, const char* where = nullptr) override;
    bool selectText(const char* table, const char* column, CUtf8String& out,
                    const char* where = nullptr) override;
    bool selectTextToBuffer(const char* table, const char* column, char* buffer, std::size_t bufferSize,
                            const char* where = nullptr) override;
    bool selectIntTo(const char* table, const char* column, int* out, const char* where = nullptr) override;
    bool deleteRows(const char* table, const char* where = nullptr) override;
    int selectCount(const char* table, const char* column, const char* where = nullptr) override;
    bool selectTextAtRow(const char* table, const char* column, char* buffer, std::size_t bufferSize, int row,
                         const char* where = nullptr) override;
    bool selectIntAtRow(const char* table, const char* column, int* out, int row,
                        const char* where = nullptr) override;
    char* selectTextCopy(const char* table, const char* column, const char* where = nullptr) override;
    int selectInt(const char* table, const char* column, const char* where = nullptr) override;
    int* selectIntArray(const char* table, const char* column, const char* where = nullptr,
                        const char* tail = nullptr) override;
    bool selectIntList(const char* table, const char* column, std::list<int>& out,
                       const char* where = nullptr, const char* tail = nullptr) override;
    bool selectTextList(const char* table, const char* column, std::list<CUtf8String>& out,
                        const char* where = nullptr, const char* tail = nullptr) override;
    bool getTableNames(std::list<CUtf8String>& names) override;
    void describeColumns(const char* table, const char* lineEnd) override;
    bool createTable(const char* newTable, const char* templateTable) override;
    bool deleteTable(const char* table) override;
    char** describeColumnsWithKeys(const char* table) override;
    bool selectDatabase(const char* databaseName) override;
    bool md5Hex(const char* text, char* out) override;
    bool getServerDate(char* buffer, std::size_t bufferSize) override;
    // Here without an effect: error 21 (create) or 9 (compact). The extension does the work.
    bool createDatabase(const char* connection) override;
    bool compactDatabase(const char* sourceConnection, const char* destinationConnection) override;
    // The stored text (after a database error, the provider's error report).
    const CUtf8String& getErrorText() override;

    // Runs a prepared statement with the values set in it, as execute runs a text (an unprepared
    // one fails with error 11).
    bool executeBound(const uBoundStatement& statement);

    // Runs a statement and keeps its rows for a loop of getFieldText and fetchNext.
    virtual bool executeDirect(const char* sql);
    // True when a further row is current.
    virtual bool fetchNext();
    // The current row's column (0-based) as text; a Null value gives "".
    virtual bool getFieldText(int index, CUtf8String& out);
    // Ends the innermost loop's recordset.
    virtual void closeRecordset();

    // One transaction around many statements (one WAL commit). A statement refused inside it (a
    // duplicate) fails alone and leaves the transaction open.
    virtual bool beginTransaction();
    virtual bool commitTransaction();
    virtual bool rollbackTransaction();
    bool inTransaction() const { return m_inTransaction; }

    // The table an INSERT statement adds to ("" when the text is no INSERT ... INTO).
    static CUtf8String insertTableOf(const char* sql);
    // The SQL type name of an ADO data type value (size decides CHAR or TEXT).
    static const char* sqlTypeName(int adoType, long size);

protected:
    // The open connection (opened on demand); null with the error left by open().
    JetConnection* requireConnection();
    // Runs `body`; an error it raises becomes the error code and text, and the result false.
    bool guard(const std::function<void()>& body);
    // Stores the report of a layer error and the code that fits it.
    void setJetError(const JetError& error);
    // The Data Source of the open connection ("" when closed).
    CUtf8String dataSourcePath() const;

private:
    // The select family's common run: clears the error, opens on demand, opens the recordset on
    // `sql`, hands it to `read` and closes it again, success or not.
    bool runQuery(const CUtf8String& sql, const std::function<bool(JetRecordset&)>& read);
    bool runQuery(const char* sql, const std::function<bool(JetRecordset&)>& read);
    // As runQuery; on success an INSERT's table is remembered (any other statement forgets it).
    bool runStatement(const char* sql, const std::function<bool(JetRecordset&)>& read);
    // "select <column> from <table>" with the where and tail parts, run as runQuery.
    bool runSelect(const char* table, const char* column, const char* where, const char* tail,
                   const std::function<bool(JetRecordset&)>& read);
    bool copyTextToBuffer(const JetValue& value, char* buffer, std::size_t bufferSize);
    bool runTransactionStatement(void (JetConnection::*statement)(), int failureCode);
    JetRecordset* currentLoop() const;
    bool autoIncrementColumn(const char* table, CUtf8String& column);
    bool primaryKeyColumn(const char* table, CUtf8String& column);
    bool describeColumnLines(const char* table, std::vector<CUtf8String>& lines);
    bool buildCreateTableScript(const char* newTable, const char* templateTable, CUtf8String& script);

    std::unique_ptr<JetConnection> m_connection;
    std::unique_ptr<JetCommand> m_command;
    std::unique_ptr<JetRecordset> m_recordset;
    CUtf8String m_lastInsertTable;
    CUtf8String m_schemaName;
    CComInitGuard m_comGuard;
    std::vector<std::unique_ptr<JetRecordset>> m_loops;
    bool m_inTransaction = false;
};
