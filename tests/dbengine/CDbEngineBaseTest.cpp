/*
 * Checks the error state that every engine shares through the CDbEngineBase interface. A fresh
 * object reports no error, and a failing call stores a code. The base getErrorText then gives the
 * fixed text of that code from g_dbErrorMessages, and the table is checked by index and for
 * distinct entries.
 */
#include "dbengine/CDbEngineBase.h"
#include "dbengine/uActiveXDataObject.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{

TEST(CDbEngineBaseTest, FreshObjectIsOkAndUnconnected)
{
    uActiveXDataObject db;
    CDbEngineBase& engine = db;
    EXPECT_TRUE(engine.isOk());
    EXPECT_FALSE(engine.isConnected());
    EXPECT_EQ(engine.getErrorCode(), DbErrNone);
    // The qualified name bypasses virtual dispatch, so this reads the base text even where a
    // subclass overrides getErrorText.
    EXPECT_STREQ(engine.CDbEngineBase::getErrorText().GetString(), "");
}

TEST(CDbEngineBaseTest, InterfaceErrorTextIsTheFixedTextOfTheCode)
{
    uActiveXDataObject db;
    EXPECT_FALSE(db.createDatabase("Data Source=/nowhere/x.mdb;"));
    ASSERT_EQ(db.getErrorCode(), DbErrCanNotInitialize);
    EXPECT_FALSE(db.isOk());
    EXPECT_STREQ(db.CDbEngineBase::getErrorText().GetString(), "Can not initialize database object");

    // The plain object has no compaction, so the stored code becomes unknown-method and the base
    // text follows the latest code.
    EXPECT_FALSE(db.compactDatabase("", ""));
    EXPECT_STREQ(db.CDbEngineBase::getErrorText().GetString(), "Unknown method");
}

TEST(CDbEngineBaseTest, CodesKeepTheirNumbersAndTexts)
{
    EXPECT_STREQ(g_dbErrorMessages[DbErrNone], "");
    EXPECT_STREQ(g_dbErrorMessages[2], "DB file not exist");
    EXPECT_STREQ(g_dbErrorMessages[7], "DB query failed");
    EXPECT_STREQ(g_dbErrorMessages[21], "Can not initialize database object");
    // Every code has its own text, so that a caller can tell a lock from a refused duplicate.
    std::set<std::string> texts(g_dbErrorMessages, g_dbErrorMessages + kDbErrorCodeCount);
    EXPECT_EQ(texts.size(), static_cast<std::size_t>(kDbErrorCodeCount));
}

} // namespace
