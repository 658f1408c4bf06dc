#pragma once

// The parts of a Jet provider connection string this layer uses:
//   Provider=...;Data Source=<file>;Jet OLEDB:Database Password=<password>;
// Keys ignore case and surrounding blanks; a value may be quoted with " or ' (the quote doubled
// inside). The password is read and ignored: the databases are SQLite files, which have no such
// protection. Unknown keys are ignored.

#include <string>

class JetConnectionString
{
public:
    // Throws kJetErrArgument when there is no Data Source.
    static JetConnectionString Parse(const std::string& text);

    const std::string& DataSource() const { return m_dataSource; }
    const std::string& Password() const { return m_password; }

private:
    std::string m_dataSource;
    std::string m_password;
};
