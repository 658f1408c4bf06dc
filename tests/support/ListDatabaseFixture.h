#pragma once

// What the feed-store suites share: a data folder of their own with template list databases in its
// subscription folder, the preferences object made for it, message boxes recorded instead of shown,
// and direct access to a list file for arranging rows and checking what the code under test wrote.

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "dbengine/uActiveXDataObjectExt.h"
#include "feeds/CDbConnectString.h"
#include "feeds/SqlText.h"
#include "settings/CConfig.h"
#include "tests/support/RecordingMessageBox.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

namespace quenlark::test
{

// A text between single quotes, for arranging rows with statements written out in full.
inline std::string Quoted(const std::string& text)
{
    return "'" + std::string(SqlQuotedText(text.c_str()).GetString()) + "'";
}

// A connection of its own to a list file of the subscription folder.
class ListFile
{
public:
    explicit ListFile(const char* name = "default.mdb")
    {
        m_engine.setConnection(CDbConnectString(name).GetString(), name, "", "");
    }
    int Count(const std::string& sql) { return m_engine.executeCount(sql.c_str()); }
    bool Run(const std::string& sql) { return m_engine.execute(sql.c_str()); }
    void Close() { m_engine.close(); }
    // The first row's value as text ("" when there is none).
    std::string Text(const char* table, const char* column, const std::string& where)
    {
        const std::string sql = std::string("SELECT ") + column + " FROM " + table + " WHERE " + where;
        CUtf8String out;
        if (m_engine.executeDirect(sql.c_str()))
        {
            m_engine.getFieldText(0, out);
            m_engine.closeRecordset();
        }
        return out.GetString();
    }

private:
    uActiveXDataObjectExt m_engine;
};

// Makes the preferences object for the data folder the environment names and copies the template list
// database under each name into its subscription folder, which it returns (empty when there is no
// preferences object).
inline std::string MakeTemplateLists(std::initializer_list<const char*> names)
{
    DeleteConfig();
    if (GetConfig() == nullptr)
        return std::string();
    const std::string folder = GetConfig()->GetSubscriptionFolder().GetPath().GetString();
    std::filesystem::create_directories(folder);
    for (const char* name : names)
    {
        std::filesystem::copy_file(TemplateDatabase(), folder + "/" + name,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    return folder;
}

class ListDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override { SetUpLists({"default.mdb"}); }
    void TearDown() override { DeleteConfig(); }

    // Makes the preferences object for this test's data folder and copies the template under each name.
    void SetUpLists(std::initializer_list<const char*> names)
    {
        m_subscription = MakeTemplateLists(names);
        ASSERT_FALSE(m_subscription.empty());
    }

    TempDir m_dir;
    ScopedEnv m_documents{"QUENLARK_DOCUMENTS_DIR", m_dir.File("Documents")};
    std::string m_subscription;
    RecordingMessageBox m_messages;
};

} // namespace quenlark::test
