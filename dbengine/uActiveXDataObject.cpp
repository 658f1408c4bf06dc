/*
 * Implements the engine over a Jet-style connection, command and recordset. Statements are built
 * as text from table, column and condition parts, run through runQuery, and read by a callback
 * while the recordset is open. runQuery clears the error code, reopens the connection on demand
 * and sends exceptions through guard, which turns them into error codes, so no public method
 * throws. Every query reuses the one shared command and recordset and closes the recordset
 * afterwards. Each successful statement records the table of an INSERT, and getLastInsertId uses
 * that table to fetch the new key from the connection.
 */
#include "dbengine/uActiveXDataObject.h"

#include "dbengine/DbTextLiteral.h"
#include "dbengine/uBoundStatement.h"
#include "foundation/codecs/CMd5Digest.h"
#include "platform/jet/JetCommand.h"
#include "platform/jet/JetConnection.h"
#include "platform/jet/JetError.h"
#include "platform/jet/JetRecordset.h"
#include "platform/jet/JetSqlTranslator.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

namespace
{

// " where <condition>" and " <tail>" after the table name; null parts add nothing.
bool AppendConditions(CUtf8String& sql, const char* where, const char* tail)
{
    // A failed Append (out of memory) fails the whole build, and callers report it as
    // DbErrOutOfMemory.
    if (where && !(sql.Append(" where ") && sql.Append(where)))
        return false;
    if (tail && !(sql.Append(" ") && sql.Append(tail)))
        return false;
    return true;
}

// Integers are read whole: a Null reads as 0, any other value must convert to a 32-bit integer.
int ReadInt(const JetValue& value)
{
    return value.IsNull() ? 0 : static_cast<int>(value.ToInt32());
}

bool IsTrimmedByte(char c)
{
    // Only these four bytes count as white space; other control bytes stay part of the text.
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsTrimmedByte(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsTrimmedByte(text.back()))
        text.remove_suffix(1);
    return text;
}

// Each text byte is lowered before the comparison but word is not, so callers pass word in lower
// case: text "INSERT" matches word "insert".
bool StartsWithNoCase(std::string_view text, std::string_view word)
{
    if (text.size() < word.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != word[i])
            return false;
    return true;
}

} // namespace

uActiveXDataObject::uActiveXDataObject() = default;

// Virtual calls made here reach this class's own versions, even in a derived object. A failed open
// is kept in the error code, since nothing throws.
uActiveXDataObject::uActiveXDataObject(const char* connection, const char* databaseName, const char* user,
                                       const char* password)
{
    setConnection(connection, databaseName, user, password);
}

uActiveXDataObject::~uActiveXDataObject()
{
    // Closes the connection explicitly instead of leaving it to member destruction.
    close();
}

bool uActiveXDataObject::setConnection(const char* connection, const char* databaseName, const char* user,
                                       const char* password)
{
    // Every call starts from no error, so a code left by an earlier failure never outlives a new
    // attempt.
    clearError();
    m_connectionString.Assign(connection ? connection : "");
    m_databaseName.Assign(databaseName ? databaseName : "");
    m_user.Assign(user ? user : "");
    m_password.Assign(password ? password : "");
    // Only the connection string is required; a null or empty one stops here without opening.
    if (m_connectionString.IsEmpty())
    {
        setError(DbErrOutOfMemory);
        return false;
    }
    return open();
}

bool uActiveXDataObject::open()
{
    clearError();
    // Any earlier connection is dropped first, so open also serves as a reopen.
    close();
    // The connection stays local until the command and recordset exist too, so m_connection is set
    // only when the whole open succeeds.
    std::unique_ptr<JetConnection> connection;
    try
    {
        connection = std::make_unique<JetConnection>();
    }
    catch (const std::bad_alloc&)
    {
        setError(DbErrOutOfMemory, "Can not create connection object!");
        return false;
    }
    try
    {
        connection->Open(m_connectionString.GetString(), m_user.GetString(), m_password.GetString());
    }
    catch (const JetError& error)
    {
        const CUtf8String text = CUtf8String("Can not open connection:\n") + error.Report().c_str();
        // close runs before setError because close clears the error code; in the other order the
        // failure would be lost.
        close();
        setError(DbErrNotConnected, text);
        return false;
    }
    catch (const std::exception& error)
    {
        const CUtf8String text = CUtf8String("Can not open connection:\n") + error.what();
        close();
        setError(DbErrNotConnected, text);
        return false;
    }
    try
    {
        m_command = std::make_unique<JetCommand>(*connection);
        m_recordset = std::make_unique<JetRecordset>();
    }
    catch (const std::bad_alloc&)
    {
        m_command.reset();
        setError(DbErrNotConnected, "Can not create command/recordset:\nOut of memory");
        return false;
    }
    // Moving the unique_ptr does not move the JetConnection itself, so the object the command was
    // built from is the one m_connection now owns.
    m_connection = std::move(connection);
    m_connected = true;
    return true;
}

void uActiveXDataObject::close()
{
    // Does nothing when the engine was never opened, but the error code is still cleared below.
    if (m_connected && m_connection)
    {
        // Objects built on the connection are released first, and the connection last.
        m_loops.clear();
        m_recordset.reset();
        m_command.reset();
        // SQLite rolls back a transaction left open when its connection closes.
        m_inTransaction = false;
        m_connection->Close();
        m_connection.reset();
        m_connected = false;
    }
    clearError();
}

JetConnection* uActiveXDataObject::requireConnection()
{
    // Reopens lazily after close or a failed open. On failure it returns null, and the text set by
    // open stays readable.
    if (!m_connected)
        open();
    return m_connected ? m_connection.get() : nullptr;
}

// Runs body and maps each exception to an error code: JetError by its own code, bad_alloc as out
// of memory with the fixed text, and any other std::exception as a failed query with its message.
// Returns true only when body completes.
bool uActiveXDataObject::guard(const std::function<void()>& body)
{
    try
    {
        body();
        return true;
    }
    catch (const JetError& error)
    {
        setJetError(error);
    }
    catch (const std::bad_alloc&)
    {
        setError(DbErrOutOfMemory);
    }
    catch (const std::exception& error)
    {
        setError(DbErrQueryFailed, error.what());
    }
    return false;
}

void uActiveXDataObject::setJetError(const JetError& error)
{
    // Lock time-outs and constraint refusals get their own codes, so callers can tell a retry case
    // from a duplicate row; everything else counts as a failed query.
    const int code = error.Error() == kJetErrLocked      ? DbErrLocked
                     : error.Error() == kJetErrIntegrity ? DbErrConstraint
                                                         : DbErrQueryFailed;
    setError(code, error.Report().c_str());
}

CUtf8String uActiveXDataObject::dataSourcePath() const
{
    // Empty when not connected.
    return m_connected && m_connection ? CUtf8String(m_connection->DataSource().c_str()) : CUtf8String();
}

bool uActiveXDataObject::runQuery(const CUtf8String& sql, const std::function<bool(JetRecordset&)>& read)
{
    return runQuery(sql.GetString(), read);
}

bool uActiveXDataObject::runQuery(const char* sql, const std::function<bool(JetRecordset&)>& read)
{
    // Because the code is cleared here, a false result coming only from read leaves it at
    // DbErrNone: the caller sees a failure while isOk() is still true.
    clearError();
    if (!requireConnection())
        return false;
    bool result = false;
    guard([&] {
        // Each run gets a fresh recordset before it opens, so nothing from the previous query
        // carries over.
        m_command->SetCommandText(sql);
        *m_recordset = JetRecordset();
        m_recordset->Open(*m_command);
        result = read(*m_recordset);
    });
    // The recordset is closed whether the body finished or threw, so the shared recordset is never
    // left open for the next query.
    if (m_recordset->State() == kJetStateOpen)
        m_recordset->Close();
    return result;
}

bool uActiveXDataObject::runStatement(const char* sql, const std::function<bool(JetRecordset&)>& read)
{
    // A null statement fails quietly, with no error code.
    if (!sql)
    {
        clearError();
        return false;
    }
    if (!runQuery(sql, read))
        return false;
    // Only a successful statement replaces the recorded table. A statement that is not an INSERT
    // records an empty one, so executeInsert then returns 0.
    m_lastInsertTable = insertTableOf(sql);
    return true;
}

bool uActiveXDataObject::execute(const char* sql)
{
    // Any result rows are not read.
    return runStatement(sql, [](JetRecordset&) { return true; });
}

bool uActiveXDataObject::executeBound(const uBoundStatement& statement)
{
    clearError();
    // An unprepared statement is refused before any connection is attempted.
    if (!statement.isPrepared())
    {
        setError(DbErrNullQueryString);
        return false;
    }
    if (!requireConnection())
        return false;
    // The prepared translation runs on the connection directly, not through the shared command and
    // recordset.
    if (!guard([&] { m_connection->Execute(statement.translation()); }))
        return false;
    m_lastInsertTable = statement.insertTable();
    return true;
}

int uActiveXDataObject::executeCount(const char* sql)
{
    long long count = 0;
    runStatement(sql, [&](JetRecordset& rows) {
        count = rows.RecordCount();
        return true;
    });
    // Stays 0 when the statement fails, so no rows and a failure look alike.
    return static_cast<int>(count);
}

int uActiveXDataObject::executeInsert(const char* sql)
{
    // Statements that are not INSERTs, and failed statements, give 0 without asking for a key.
    if (!execute(sql) || m_lastInsertTable.IsEmpty())
        return 0;
    return getLastInsertId();
}

int uActiveXDataObject::getLastInsertId()
{
    // Keys are reported only for tables with an auto-increment column. For example, after "insert
    // into channel(feed) values(1)" the table channel is checked, and the result is 0 if none of
    // its fields auto-increments.
    if (m_lastInsertTable.IsEmpty() || !requireConnection())
        return 0;
    CUtf8String column;
    if (!autoIncrementColumn(m_lastInsertTable.GetString(), column) || column.IsEmpty())
        return 0;
    // The connection knows the key its own last INSERT added; reading the table's rows for it
    // would depend on an order the rows do not have.
    long long id = 0;
    // A failing call leaves id at 0, with the error set by guard.
    guard([&] { id = m_connection->LastInsertId(); });
    return static_cast<int>(id);
}

bool uActiveXDataObject::autoIncrementColumn(const char* table, CUtf8String& column)
{
    column.Empty();
    CUtf8String sql("select * from ");
    sql.Append(table);
    // The always-false condition returns no rows, yet the recordset still carries the field
    // descriptions.
    sql.Append(" where 1=0");
    return runQuery(sql, [&](JetRecordset& rows) {
        const JetFields& fields = rows.Fields();
        // The first auto-increment field found is used. If there is none, column stays empty while
        // the query still succeeds.
        for (int i = 0; i < fields.Count(); ++i)
            if (fields.Item(i).IsAutoIncrement())
            {
                column.Assign(fields.Item(i).Name().c_str());
                break;
            }
        return true;
    });
}

bool uActiveXDataObject::updateText(const char* table, const char* column, const char* value,
                                    const char* where)
{
    // The value goes in as the hexadecimal literal: nothing it holds can end or change the statement.
    const CUtf8String literal = dbTextLiteral(value);
    CUtf8String sql;
    // An empty literal means dbTextLiteral ran out of memory. An empty or null value yields ''
    // instead, so it does not end up here.
    if (literal.IsEmpty() ||
        !sql.Format("update %s set %s=%s", table ? table : "", column ? column : "", literal.GetString()) ||
        !AppendConditions(sql, where, nullptr))
    {
        setError(DbErrOutOfMemory);
        return false;
    }
    return runQuery(sql, [](JetRecordset&) { return true; });
}

bool uActiveXDataObject::updateInt(const char* table, const char* column, int value, const char* where)
{
    CUtf8String sql;
    // The number is written in quotes: value 7 with where id=3 gives update t set c='7' where
    // id=3.
    if (!sql.Format("update %s set %s='%d'", table ? table : "", column ? column : "", value) ||
        !AppendConditions(sql, where, nullptr))
    {
        setError(DbErrOutOfMemory);
        return false;
    }
    return runQuery(sql, [](JetRecordset&) { return true; });
}

bool uActiveXDataObject::deleteRows(const char* table, const char* where)
{
    CUtf8String sql;
    // A null where adds no condition, so every row of the table is deleted.
    if (!sql.Format("delete from %s", table ? table : "") || !AppendConditions(sql, where, nullptr))
    {
        setError(DbErrOutOfMemory);
        return false;
    }
    return runQuery(sql, [](JetRecordset&) { return true; });
}

bool uActiveXDataObject::runSelect(const char* table, const char* column, const char* where, const char* tail,
                                   const std::function<bool(JetRecordset&)>& read)
{
    CUtf8String sql;
    // Column id, table item, where kind=2 and tail order by id give: select id from item where
    // kind=2 order by id.
    if (!sql.Format("select %s from %s", column ? column : "", table ? table : "") ||
        !AppendConditions(sql, where, tail))
    {
        setError(DbErrOutOfMemory);
        return false;
    }
    return runQuery(sql, read);
}

bool uActiveXDataObject::selectText(const char* table, const char* column, CUtf8String& out,
                                    const char* where)
{
    return runSelect(table, column, where, nullptr, [&](JetRecordset& rows) {
        // Only the first row is read.
        const JetValue& value = rows.CurrentValue(0);
        if (value.IsNull())
        {
            out.Empty();
            return true;
        }
        // A value that is not text returns false with no error code, since runQuery has cleared
        // it.
        if (value.Kind() != JetValueKind::Text)
            return false;
        const std::string& text = value.TextRef();
        // A failed copy is turned into bad_alloc so that guard reports it as out of memory.
        if (!out.Assign(text.data(), 0, static_cast<unsigned>(text.size())))
            throw std::bad_alloc();
        return true;
    });
}

bool uActiveXDataObject::copyTextToBuffer(const JetValue& value, char* buffer, std::size_t bufferSize)
{
    const std::string& text = value.TextRef();
    // The text needs its length plus one byte for the NUL: "abc" fits a 4-byte buffer but not a
    // 3-byte one.
    if (text.size() >= bufferSize)
    {
        buffer[0] = '\0';
        CUtf8String message;
        message.Format("The value of %zu bytes does not fit a buffer of %zu bytes.", text.size(), bufferSize);
        setError(DbErrOutOfMemory, message);
        return false;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

bool uActiveXDataObject::selectTextToBuffer(const char* table, const char* column, char* buffer,
                                            std::size_t bufferSize, const char* where)
{
    if (!buffer || bufferSize == 0)
    {
        setError(DbErrOutOfMemory, "No buffer to copy the value into.");
        return false;
    }
    // The buffer starts empty, so it stays empty for a Null value or a value that is not text.
    buffer[0] = '\0';
    return runSelect(table, column, where, nullptr, [&](JetRecordset& rows) {
        const JetValue& value = rows.CurrentValue(0);
        if (value.IsNull())
            return true;
        return value.Kind() == JetValueKind::Text && copyTextToBuffer(value, buffer, bufferSize);
    });
}

bool uActiveXDataObject::selectIntTo(const char* table, const char* column, int* out, const char* where)
{
    return runSelect(table, column, where, nullptr, [&](JetRecordset& rows) {
        // A Null reads as 0, so it cannot be told apart from a stored 0.
        const int value = ReadInt(rows.CurrentValue(0));
        if (out)
            *out = value;
        return true;
    });
}

int uActiveXDataObject::selectInt(const char* table, const char* column, const char* where)
{
    int value = 0;
    // Also returns 0 on failure, the same as a stored 0 or a Null.
    if (!selectIntTo(table, column, &value, where))
        return 0;
    return value;
}

int uActiveXDataObject::selectCount(const char* table, const char* column, const char* where)
{
    long long count = 0;
    // Counts the rows the select returns; column only shapes the select. A failure also gives 0.
    runSelect(table, column, where, nullptr, [&](JetRecordset& rows) {
        count = rows.RecordCount();
        return true;
    });
    return static_cast<int>(count);
}

char* uActiveXDataObject::selectTextCopy(const char* table, const char* column, const char* where)
{
    char* copy = nullptr;
    runSelect(table, column, where, nullptr, [&](JetRecordset& rows) {
        const JetValue& value = rows.CurrentValue(0);
        // Any value whose kind is not Text yields null, with no error code set.
        if (value.Kind() != JetValueKind::Text)
            return false;
        const std::string& text = value.TextRef();
        // Allocated with malloc so that the caller releases it with free, as the base contract
        // says.
        copy = static_cast<char*>(std::malloc(text.size() + 1));
        if (!copy)
            throw std::bad_alloc();
        std::memcpy(copy, text.c_str(), text.size() + 1);
        return true;
    });
    return copy;
}

bool uActiveXDataObject::selectTextAtRow(const char* table, const char* column, char* buffer,
                                         std::size_t bufferSize, int row, const char* where)
{
    if (!buffer || bufferSize == 0)
    {
        setError(DbErrOutOfMemory, "No buffer to copy the value into.");
        return false;
    }
    buffer[0] = '\0';
    return runSelect(table, column, where, nullptr, [&](JetRecordset& rows) {
        // The index is checked against the row count before stepping. With three rows, row 2 takes
        // two MoveNext calls and row 3 fails.
        if (row < 0 || row >= rows.RecordCount())
            return false;
        for (int index = 0; index < row; ++index)
            rows.MoveNext();
        const JetValue& value = rows.CurrentValue(0);
        return value.Kind() == JetValueKind::Text && copyTextToBuffer(value, buffer, bufferSize);
    });
}

bool uActiveXDataObject::selectIntAtRow(const char* table, const char* column, int* out, int row,
                                        const char* where)
{
    return runSelect(table, column, where, nullptr, [&](JetRecordset& rows) {
        if (row < 0 || row >= rows.RecordCount())
            return false;
        for (int index = 0; index < row; ++index)
            rows.MoveNext();
        const int value = ReadInt(rows.CurrentValue(0));
        if (out)
            *out = value;
        return true;
    });
}

int* uActiveXDataObject::selectIntArray(const char* table, const char* column, const char* where,
                                        const char* tail)
{
    int* values = nullptr;
    const bool ok = runSelect(table, column, where, tail, [&](JetRecordset& rows) {
        const long long count = rows.RecordCount();
        if (count == 0)
            return true;
        // Twice the row count, zero-filled by calloc: 3 rows give 6 ints, with the values in 0..2
        // and zeros in 3..5.
        values = static_cast<int*>(std::calloc(static_cast<std::size_t>(count) * 2, sizeof(int)));
        if (!values)
            throw std::bad_alloc();
        for (long long i = 0; !rows.IsEOF(); ++i, rows.MoveNext())
            values[i] = ReadInt(rows.CurrentValue(0));
        return true;
    });
    // On failure any block already allocated is freed, so the caller gets null and has nothing to
    // free.
    if (!ok)
    {
        std::free(values);
        return nullptr;
    }
    return values;
}

bool uActiveXDataObject::selectIntList(const char* table, const char* column, std::list<int>& out,
                                       const char* where, const char* tail)
{
    // The list is cleared first, so after a failure it holds at most the values read before that
    // point.
    out.clear();
    return runSelect(table, column, where, tail, [&](JetRecordset& rows) {
        for (; !rows.IsEOF(); rows.MoveNext())
            out.push_back(ReadInt(rows.CurrentValue(0)));
        return true;
    });
}

bool uActiveXDataObject::selectTextList(const char* table, const char* column, std::list<CUtf8String>& out,
                                        const char* where, const char* tail)
{
    out.clear();
    return runSelect(table, column, where, tail, [&](JetRecordset& rows) {
        for (; !rows.IsEOF(); rows.MoveNext())
        {
            // ToText converts every value, so columns that are not text are listed as text too.
            const std::string text = rows.CurrentValue(0).ToText();
            out.emplace_back();
            if (!out.back().Assign(text.data(), 0, static_cast<unsigned>(text.size())))
                throw std::bad_alloc();
        }
        return true;
    });
}

bool uActiveXDataObject::getServerDate(char* buffer, std::size_t bufferSize)
{
    if (!buffer || bufferSize == 0)
    {
        setError(DbErrOutOfMemory, "No buffer to copy the value into.");
        return false;
    }
    buffer[0] = '\0';
    // SQLite's date() gives the current UTC date as YYYY-MM-DD, so the buffer needs at least 11
    // bytes.
    return runQuery("select date()", [&](JetRecordset& rows) {
        return copyTextToBuffer(JetValue::Text(rows.CurrentValue(0).ToText()), buffer, bufferSize);
    });
}

bool uActiveXDataObject::selectDatabase(const char* databaseName)
{
    clearError();
    const char* name = databaseName ? databaseName : "";
    // Selecting the name already in use returns false, without reopening and without an error
    // code.
    if (!m_databaseName.IsEmpty() && m_databaseName.Equals(name))
        return false;
    m_databaseName.Assign(name);
    // Otherwise the connection is reopened under the new name.
    if (m_connected)
        close();
    return open();
}

bool uActiveXDataObject::md5Hex(const char* text, char* out)
{
    if (!out)
        return false;
    // out is emptied before text is checked, so any failure leaves it empty.
    out[0] = '\0';
    if (!text)
        return false;
    CMd5Digest digest;
    digest.DigestString(text);
    CUtf8String hex;
    // The hex text must have exactly two digits per digest byte; any other length fails.
    if (!digest.GetHexDigest(hex) || hex.GetLength() != 2 * CMd5Digest::kDigestSize)
        return false;
    std::memcpy(out, hex.GetString(), hex.GetLength() + 1);
    return true;
}

bool uActiveXDataObject::createDatabase(const char* /*connection*/)
{
    // This engine does not create databases; the call always fails with this code.
    setError(DbErrCanNotInitialize);
    return false;
}

bool uActiveXDataObject::compactDatabase(const char* /*sourceConnection*/,
                                         const char* /*destinationConnection*/)
{
    setError(DbErrUnknownMethod);
    return false;
}

const CUtf8String& uActiveXDataObject::getErrorText()
{
    // Unlike the base version, this one does not reset the text from the code, so a text given
    // with setError(code, text), such as the report of a failed open, comes back as it was set.
    return m_errorText;
}

CUtf8String uActiveXDataObject::insertTableOf(const char* sql)
{
    if (!sql)
        return CUtf8String();
    // Views into the statement: a long INSERT is never copied to find its table.
    std::string_view rest = Trimmed(sql);
    // The keyword is matched after trimming and in any letter case, so "  Insert into t"
    // qualifies.
    if (!StartsWithNoCase(rest, "insert"))
        return CUtf8String();
    rest = Trimmed(rest.substr(6));
    if (!StartsWithNoCase(rest, "into"))
        return CUtf8String();
    rest = Trimmed(rest.substr(4));
    // The name ends at white space, or where a column list is glued to it: "channel(feed, ...)".
    for (const char end : {' ', '\t', '\r', '\n', '('})
    {
        // Each delimiter found past the first byte shortens the name: for "channel(feed)
        // values(1)" the space cuts it to channel(feed), and then the parenthesis cuts it to
        // channel.
        const std::size_t found = rest.find(end);
        if (found != std::string_view::npos && found > 0)
            rest = rest.substr(0, found);
    }
    return CUtf8String(std::string(rest).c_str());
}
