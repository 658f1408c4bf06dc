/*
 * Loads the engine plugin from the program's engines folder and calls its exported entry points
 * directly. SetUp resolves GetInfo and InitByPath by name and stops the test if either is absent.
 * Each test builds an engine through InitByPath and owns it through EnginePtr. The tests check the
 * shape of the info text, the unconnected object returned for a missing file, and that an opened
 * database answers queries with the same error codes as the in-process classes.
 */
#include "dbengine/CDbEngineBase.h"
#include "dbengine/DbEnginePlugin.h"
#include "dbengine/uActiveXDataObjectExt.h"
#include "foundation/files/CDiskFile.h"
#include "foundation/system/CSharedObject.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

using quenlark::test::TempDir;

// Lets unique_ptr free the object that InitByPath returns, using delete through the base pointer.
struct EngineDeleter
{
    void operator()(CDbEngineBase* engine) const { delete engine; }
};
using EnginePtr = std::unique_ptr<CDbEngineBase, EngineDeleter>;

class dbKestrelTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const std::string path = quenlark::test::ProgramFolder() + "/engines/dbKestrel.so";
        // Streaming the loader's last error text shows why the library failed to load.
        ASSERT_TRUE(m_library.Load(CDiskFile(path.c_str()))) << m_library.GetLastErrorText().GetString();
        void* getInfo = nullptr;
        void* initByPath = nullptr;
        ASSERT_TRUE(m_library.GetSymbol("GetInfo", &getInfo));
        ASSERT_TRUE(m_library.GetSymbol("InitByPath", &initByPath));
        m_getInfo = reinterpret_cast<PfnGetInfo>(getInfo);
        m_initByPath = reinterpret_cast<PfnInitByPath>(initByPath);
    }

    CSharedObject m_library;
    PfnGetInfo m_getInfo = nullptr;
    PfnInitByPath m_initByPath = nullptr;
};

TEST_F(dbKestrelTest, GetInfoAnswersPasswordOnlyWithOneText)
{
    int flags = 0;
    const char* first = m_getInfo(&flags);
    // Flags is reset to 0 and again reads 2, so GetInfo writes it on each call. The equal pointers
    // show that each call hands back the same text.
    EXPECT_EQ(flags, 2);
    flags = 0;
    const char* second = m_getInfo(&flags);
    EXPECT_EQ(flags, 2);
    EXPECT_EQ(first, second);
    const std::string info = first;
    const std::size_t lineEnd = info.find(";\n");
    ASSERT_NE(lineEnd, std::string::npos);
    EXPECT_EQ(info.find('\n'), lineEnd + 1) << "the first line names the engine and ends with ';'";
    EXPECT_NE(info.find("SQLite"), std::string::npos);
    EXPECT_NE(info.find("Available"), std::string::npos);
}

TEST_F(dbKestrelTest, InitByPathOnAMissingFileGivesAnUnconnectedObject)
{
    TempDir folder;
    const CDiskFile location(folder.Path().c_str());
    EnginePtr engine(m_initByPath(&location, "missing.mdb", "", ""));
    ASSERT_NE(engine, nullptr);
    EXPECT_FALSE(engine->isConnected());
    EXPECT_EQ(engine->getErrorCode(), DbErrFileNotExist);
    EXPECT_STREQ(engine->getErrorText().GetString(), "DB file not exist");
}

TEST_F(dbKestrelTest, InitByPathOpensADatabaseTheProgramCanQuery)
{
    TempDir folder;
    const CUtf8String connection =
        uActiveXDataObjectExt::connectionStringFor(folder.File("list.mdb").c_str(), "");
    {
        uActiveXDataObjectExt creator;
        ASSERT_TRUE(creator.createDatabase(connection.GetString()));
        ASSERT_TRUE(creator.setConnection(connection.GetString(), "list.mdb", "", ""));
        ASSERT_TRUE(creator.execute("CREATE TABLE channel (feed TEXT(255), ttl INTEGER)"));
        ASSERT_TRUE(creator.execute("insert into channel (feed, ttl) values('http://f', 70000)"));
    }
    const CDiskFile location(folder.Path().c_str());
    // A null user name is accepted, and the password "pw" is passed even though the database was
    // created without one.
    EnginePtr engine(m_initByPath(&location, "list.mdb", nullptr, "pw"));
    ASSERT_NE(engine, nullptr);
    ASSERT_TRUE(engine->isConnected()) << engine->getErrorText().GetString();
    EXPECT_EQ(engine->selectInt("channel", "ttl", "feed = 'http://f'"), 70000);
    std::list<CUtf8String> tables;
    EXPECT_TRUE(engine->getTableNames(tables));
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_STREQ(tables.front().GetString(), "channel");
    EXPECT_FALSE(engine->execute("select * from nowhere"));
    EXPECT_EQ(engine->getErrorCode(), DbErrQueryFailed);
    // Execution errors carry the provider report, which starts with "Code = ", rather than the
    // fixed table text.
    EXPECT_EQ(std::string(engine->getErrorText().GetString()).rfind("Code = ", 0), 0u);
}

} // namespace
