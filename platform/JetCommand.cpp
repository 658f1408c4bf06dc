/*
 * Runs the command's text on its connection, and refuses with kJetErrObjectClosed when no
 * connection is set.
 */
#include "platform/JetCommand.h"

#include "platform/JetConnection.h"
#include "platform/JetError.h"

JetRecordset JetCommand::Execute(long long* recordsAffected)
{
    if (!m_connection)
        throw JetError(kJetErrObjectClosed, "JetCommand", "The command has no active connection.");
    return m_connection->Execute(m_text, recordsAffected);
}
