/*
 * Tests two helpers of the test hook's script support. The JSON writer builds text from chained
 * calls that open and close objects and arrays, placing commas and colons itself. The script-line
 * parser splits a command name from its space-separated arguments, where double quotes group words
 * and a backslash escapes a quote.
 */
#include "ui/core/testhook/CJsonWriter.h"
#include "ui/core/testhook/ScriptLine.h"

#include <gtest/gtest.h>

TEST(CJsonWriterTest, WritesNestedValuesWithEscapedStrings)
{
    CJsonWriter json;
    json.BeginObject()
        .Key("title")
        .String("Quote \" back\\slash\nline\ttab \x01")
        .Key("list")
        .BeginArray()
        .Number(static_cast<std::int64_t>(-3))
        .Number(1.5)
        .Bool(true)
        .Null()
        .EndArray()
        .Key("empty")
        .BeginObject()
        .EndObject()
        .Key("utf8")
        .String("K\xC3\xB6ln \xE6\x97\xA5")
        .Key("broken")
        .String("a\xC3(b\xFF")
        .EndObject();
    EXPECT_EQ(json.GetText(),
              "{\"title\":\"Quote \\\" back\\\\slash\\nline\\ttab \\u0001\","
              "\"list\":[-3,1.5,true,null],\"empty\":{},"
              "\"utf8\":\"K\xC3\xB6ln \xE6\x97\xA5\",\"broken\":\"a\xEF\xBF\xBD(b\xEF\xBF\xBD\"}");
}

TEST(ScriptLineTest, SplitsNamesAndQuotedArguments)
{
    CScriptLine line;
    // The trailing carriage return is dropped, and the escaped quotes inside the quoted argument
    // come back as plain quotes.
    ASSERT_TRUE(ParseScriptLine("select \"Quenlark/My Feeds/Radio \\\"One\\\"\" 30\r", line));
    EXPECT_EQ(line.name, "select");
    EXPECT_EQ(line.arguments, (std::vector<std::string>{"Quenlark/My Feeds/Radio \"One\"", "30"}));
    ASSERT_TRUE(ParseScriptLine("  close  ", line));
    EXPECT_EQ(line.name, "close");
    EXPECT_TRUE(line.arguments.empty());
    // Empty and blank lines, comment lines and an unterminated quote all yield false.
    for (const char* nothing : {"", "   ", "# a comment", "dump \"unterminated"})
        EXPECT_FALSE(ParseScriptLine(nothing, line)) << nothing;
}
