/*
 * Runs the command text on its active connection, failing with kJetErrObjectClosed when none is
 * set.
 */
#include "platform/jet/JetCommand.h"

#include "platform/jet/JetConnection.h"
#include "platform/jet/JetError.h"

JetRecordset JetCommand::Execute(long long* recordsAffected)
{
    if (!m_connection)
        throw JetError(kJetErrObjectClosed, "JetCommand", "The command has no active connection.");
    return m_connection->Execute(m_text, recordsAffected);
}
