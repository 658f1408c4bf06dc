// Row loops and transactions of uActiveXDataObject.

#include "dbengine/uActiveXDataObject.h"

#include "platform/jet/JetConnection.h"
#include "platform/jet/JetError.h"
#include "platform/jet/JetRecordset.h"

bool uActiveXDataObject::executeDirect(const char* sql)
{
    if (!sql)
        return false;
    clearError();
    JetConnection* connection = requireConnection();
    if (!connection)
        return false;
    return guard([&] {
        // A loop of its own: a nested query leaves the loop it runs in where it was.
        m_loops.push_back(std::make_unique<JetRecordset>(connection->Execute(sql)));
        const CUtf8String table = insertTableOf(sql);
        if (!table.IsEmpty())
            m_lastInsertTable = table;
    });
}

JetRecordset* uActiveXDataObject::currentLoop() const
{
    if (m_loops.empty() || m_loops.back()->State() != kJetStateOpen)
        return nullptr;
    return m_loops.back().get();
}

bool uActiveXDataObject::fetchNext()
{
    JetRecordset* rows = currentLoop();
    if (!rows || rows->IsEOF() || rows->IsBOF())
        return false;
    rows->MoveNext();
    return !rows->IsEOF() && !rows->IsBOF();
}

bool uActiveXDataObject::getFieldText(int index, CUtf8String& out)
{
    out.Empty();
    JetRecordset* rows = currentLoop();
    if (!rows || rows->IsEOF() || rows->IsBOF())
        return false;
    return guard([&] {
        const std::string text = rows->CurrentValue(index).ToText();
        if (!out.Assign(text.data(), 0, static_cast<unsigned>(text.size())))
            throw std::bad_alloc();
    });
}

void uActiveXDataObject::closeRecordset()
{
    if (!m_loops.empty())
        m_loops.pop_back();
}

bool uActiveXDataObject::runTransactionStatement(void (JetConnection::*statement)(), int failureCode)
{
    clearError();
    JetConnection* connection = requireConnection();
    if (!connection)
        return false;
    if (guard([&] { (connection->*statement)(); }))
        return true;
    // A lock time-out keeps its own code: the caller may try again.
    if (m_errorCode != DbErrLocked)
        m_errorCode = failureCode;
    return false;
}

bool uActiveXDataObject::beginTransaction()
{
    // The write lock is taken now, waiting out other writers within the busy time-out, instead of
    // failing at the first INSERT when a reader cannot become a writer.
    if (!runTransactionStatement(&JetConnection::BeginTrans, DbErrQueryFailed))
        return false;
    m_inTransaction = true;
    return true;
}

bool uActiveXDataObject::commitTransaction()
{
    if (!runTransactionStatement(&JetConnection::CommitTrans, DbErrCanNotCommit))
        return false;
    m_inTransaction = false;
    return true;
}

bool uActiveXDataObject::rollbackTransaction()
{
    const bool ok = runTransactionStatement(&JetConnection::RollbackTrans, DbErrCanNotRollBack);
    // Whatever the answer, no transaction of ours is open afterwards (SQLite ends it on failure).
    m_inTransaction = false;
    return ok;
}
