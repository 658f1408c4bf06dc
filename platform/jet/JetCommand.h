#pragma once

// A command: a statement text run on its active connection.

#include "platform/jet/JetRecordset.h"

#include <string>

class JetConnection;

class JetCommand
{
public:
    JetCommand() = default;
    explicit JetCommand(JetConnection& connection) : m_connection(&connection) {}

    void SetActiveConnection(JetConnection* connection) { m_connection = connection; }
    JetConnection* ActiveConnection() const { return m_connection; }
    void SetCommandText(std::string text) { m_text = std::move(text); }
    const std::string& CommandText() const { return m_text; }

    // Runs the text; a statement with rows gives an open recordset, any other a closed one.
    JetRecordset Execute(long long* recordsAffected = nullptr);

private:
    JetConnection* m_connection = nullptr;
    std::string m_text;
};
