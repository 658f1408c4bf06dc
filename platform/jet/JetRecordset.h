#pragma once

// A static client cursor: every row of the result is read when the recordset opens, so the
// RecordCount is exact and the connection is free for other statements (a nested query while
// walking this one changes nothing here). A statement that returns no rows (INSERT, UPDATE,
// DELETE, DDL) leaves the recordset closed, as ADO does.

#include "platform/jet/JetFields.h"
#include "platform/jet/JetValue.h"

#include <string>
#include <vector>

class JetCommand;
class JetConnection;

enum JetObjectState : int
{
    kJetStateClosed = 0,
    kJetStateOpen = 1
};

// What one statement produced; the connection and the schema reader build it.
struct JetRowSet
{
    bool hasColumns = false;
    std::vector<JetField> fields;
    std::vector<std::vector<JetValue>> rows;
};

class JetRecordset
{
public:
    JetRecordset() = default;
    explicit JetRecordset(JetRowSet rowSet);
    JetRecordset(JetRecordset&& other) noexcept;
    JetRecordset& operator=(JetRecordset&& other) noexcept;
    JetRecordset(const JetRecordset&) = delete;
    JetRecordset& operator=(const JetRecordset&) = delete;

    // Runs the command's text on its connection. Throws kJetErrObjectOpen when already open.
    void Open(JetCommand& command);
    void Open(const std::string& sql, JetConnection& connection);
    // Every row and column of one table (the name is a bare table name).
    void OpenTable(const std::string& table, JetConnection& connection);
    void Close();

    int State() const { return m_open ? kJetStateOpen : kJetStateClosed; }
    long long RecordCount() const;
    bool IsEOF() const;
    bool IsBOF() const;
    // MoveFirst and MoveLast on an empty recordset, and MoveNext at EOF, throw
    // kJetErrNoCurrentRecord.
    void MoveFirst();
    void MoveNext();
    void MoveLast();

    const JetFields& Fields() const;
    // Value of a column in the current row.
    const JetValue& CurrentValue(int index) const;

private:
    void RequireOpen() const;
    void TakeFrom(JetRecordset& other);

    bool m_open = false;
    JetFields m_fields;
    std::vector<std::vector<JetValue>> m_rows;
    long long m_position = 0;
};
