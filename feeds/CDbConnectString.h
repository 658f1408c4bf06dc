#pragma once

// The connection string of a list database: a database file in the subscription folder of the
// preferences object, opened with the list databases' fixed password.

#include "foundation/text/CUtf8String.h"

class CDbConnectString
{
public:
    static constexpr const char* kDefaultDatabaseFile = "default.mdb";
    // The list databases' own password; not the user's database password preference.
    static constexpr const char* kListPassword = "morvak";

    // For "default.mdb".
    CDbConnectString();
    // For a database file name of the subscription folder ("default.mdb" when empty).
    explicit CDbConnectString(const CUtf8String& databaseFile);
    virtual ~CDbConnectString();

    // Rebuilds the text for another database file name ("default.mdb" when empty).
    void Format(const CUtf8String& databaseFile);

    const CUtf8String& GetText() const { return m_text; }
    const char* GetString() const { return m_text.GetString(); }

private:
    CUtf8String m_text;
};
