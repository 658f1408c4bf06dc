#pragma once

// The catalog of one database, in the manner of ADOX: create a database file, list its tables,
// create a table shaped like another, delete a table. Errors throw JetError.

#include <memory>
#include <string>
#include <vector>

class JetConnection;

class JetCatalog
{
public:
    JetCatalog();
    explicit JetCatalog(JetConnection& connection);
    ~JetCatalog();
    JetCatalog(const JetCatalog&) = delete;
    JetCatalog& operator=(const JetCatalog&) = delete;

    void SetActiveConnection(JetConnection& connection);
    JetConnection* ActiveConnection() const { return m_connection; }

    // Creates a new, empty database file named by the connection string's Data Source (refused
    // when the file exists) and makes a connection to it the catalog's active connection.
    void Create(const std::string& connectionString);

    // Names of the tables (not views), in name order.
    std::vector<std::string> Tables() const;
    // A new table with the template's columns, types, collations, constraints, keys and indexes.
    // The new table is empty and numbers its rows from 1.
    void CreateTableLike(const std::string& newName, const std::string& templateName);
    // Throws kJetErrItemNotFound for a table the catalog does not hold.
    void DeleteTable(const std::string& name);

private:
    JetConnection& Connection() const;

    JetConnection* m_connection = nullptr;
    std::unique_ptr<JetConnection> m_owned;
};
