#include "feeds/CDbConnectString.h"

#include "foundation/files/CDiskFile.h"
#include "settings/CConfig.h"

namespace
{

// A path that the connection string's plain value form would cut or trim is quoted (the quote
// doubled inside), so that a folder with a ';' in its name cannot name another file.
bool NeedsQuotes(const CUtf8String& path)
{
    if (path.IsEmpty())
        return false;
    const char first = path.GetAt(0);
    const char last = path.GetAt(path.GetLength() - 1);
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    return path.Find(';') >= 0 || first == '"' || first == '\'' || blank(first) || blank(last);
}

CUtf8String DataSourceValue(const CUtf8String& path)
{
    if (!NeedsQuotes(path))
        return path;
    CUtf8String quoted = "\"";
    for (unsigned i = 0; i < path.GetLength(); ++i)
    {
        const char c = path.GetAt(i);
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    quoted += '"';
    return quoted;
}

} // namespace

CDbConnectString::CDbConnectString()
{
    Format(CUtf8String());
}

CDbConnectString::CDbConnectString(const CUtf8String& databaseFile)
{
    Format(databaseFile);
}

CDbConnectString::~CDbConnectString() = default;

void CDbConnectString::Format(const CUtf8String& databaseFile)
{
    const CConfig* config = GetConfig();
    CDiskFile path(config ? config->GetSubscriptionFolder().GetPath().GetString() : "",
                   databaseFile.IsEmpty() ? kDefaultDatabaseFile : databaseFile.GetString());
    m_text = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=";
    m_text += DataSourceValue(path.GetPath());
    m_text += ";Jet OLEDB:Database Password=";
    m_text += kListPassword;
    m_text += ";";
}
