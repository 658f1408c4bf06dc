/*
 * Holds a statement's whole result, its fields and every row, with a cursor over it. The only way
 * rows get in is by building a JetRowSet into a recordset. The Open overloads run a statement and
 * move-assign the new recordset over this one, and TakeFrom is the move step that both move
 * operations share. Every accessor except State calls RequireOpen first, so a closed recordset
 * throws kJetErrObjectClosed instead of returning old data. The position runs from 0 up to the row
 * count, and a position equal to the row count is EOF.
 */
#include "platform/jet/JetRecordset.h"

#include "platform/jet/JetCommand.h"
#include "platform/jet/JetConnection.h"
#include "platform/jet/JetError.h"

#include <utility>

namespace
{
const char kSource[] = "JetRecordset";
}

JetRecordset::JetRecordset(JetRowSet rowSet)
    : m_open(rowSet.hasColumns), m_fields(std::move(rowSet.fields)), m_rows(std::move(rowSet.rows))
{
    // The fields keep a pointer back to their recordset, so it is set here and again after every
    // move.
    m_fields.Attach(this);
}

JetRecordset::JetRecordset(JetRecordset&& other) noexcept
{
    TakeFrom(other);
}

JetRecordset& JetRecordset::operator=(JetRecordset&& other) noexcept
{
    if (this != &other)
        TakeFrom(other);
    return *this;
}

// Leaves the source closed, empty and at position 0, so a moved-from recordset acts like a default
// one.
void JetRecordset::TakeFrom(JetRecordset& other)
{
    m_open = other.m_open;
    m_fields = std::move(other.m_fields);
    m_rows = std::move(other.m_rows);
    m_position = other.m_position;
    m_fields.Attach(this);
    other.m_open = false;
    other.m_fields = JetFields();
    other.m_rows.clear();
    other.m_position = 0;
}

// If the statement returns no columns, the recordset assigned here is closed, so this one ends up
// closed as well.
void JetRecordset::Open(JetCommand& command)
{
    if (m_open)
        throw JetError(kJetErrObjectOpen, kSource, "The recordset is already open.");
    *this = command.Execute();
}

void JetRecordset::Open(const std::string& sql, JetConnection& connection)
{
    if (m_open)
        throw JetError(kJetErrObjectOpen, kSource, "The recordset is already open.");
    *this = connection.Execute(sql);
}

void JetRecordset::OpenTable(const std::string& table, JetConnection& connection)
{
    // A ']' inside the name would end the brackets added below early, so brackets are refused
    // outright.
    if (table.empty() || table.find_first_of("[]") != std::string::npos)
        throw JetError(kJetErrArgument, kSource, "'" + table + "' is not a table name.");
    Open("SELECT * FROM [" + table + "]", connection);
}

void JetRecordset::Close()
{
    RequireOpen();
    m_open = false;
    m_fields = JetFields();
    m_rows.clear();
    m_position = 0;
}

long long JetRecordset::RecordCount() const
{
    RequireOpen();
    return static_cast<long long>(m_rows.size());
}

bool JetRecordset::IsEOF() const
{
    RequireOpen();
    return m_position >= static_cast<long long>(m_rows.size());
}

bool JetRecordset::IsBOF() const
{
    RequireOpen();
    // With no rows, BOF and EOF are both true, because position 0 equals the size 0.
    return m_rows.empty() || m_position < 0;
}

void JetRecordset::MoveFirst()
{
    RequireOpen();
    if (m_rows.empty())
        throw JetError(kJetErrNoCurrentRecord, kSource, "The recordset has no rows.");
    m_position = 0;
}

void JetRecordset::MoveNext()
{
    // IsEOF also checks that the recordset is open, so MoveNext on a closed one throws
    // kJetErrObjectClosed.
    if (IsEOF())
        throw JetError(kJetErrNoCurrentRecord, kSource, "The recordset is at its end.");
    ++m_position;
}

void JetRecordset::MoveLast()
{
    RequireOpen();
    if (m_rows.empty())
        throw JetError(kJetErrNoCurrentRecord, kSource, "The recordset has no rows.");
    m_position = static_cast<long long>(m_rows.size()) - 1;
}

const JetFields& JetRecordset::Fields() const
{
    RequireOpen();
    return m_fields;
}

const JetValue& JetRecordset::CurrentValue(int index) const
{
    RequireOpen();
    if (IsBOF() || IsEOF())
        throw JetError(kJetErrNoCurrentRecord, kSource, "There is no current record.");
    const std::vector<JetValue>& row = m_rows[static_cast<std::size_t>(m_position)];
    // The index is 0-based and is checked against the width of the current row.
    if (index < 0 || index >= static_cast<int>(row.size()))
        throw JetError(kJetErrItemNotFound, kSource,
                       "There is no field at position " + std::to_string(index) + ".");
    return row[static_cast<std::size_t>(index)];
}

void JetRecordset::RequireOpen() const
{
    if (!m_open)
        throw JetError(kJetErrObjectClosed, kSource, "The recordset is closed.");
}
