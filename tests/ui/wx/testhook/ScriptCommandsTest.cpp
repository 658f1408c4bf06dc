// The script hook's grammar as its runner's header states it: every registered command is listed
// there, and every listed command is one the hook knows.

#include "ui/wx/testhook/ScriptCommands.h"

#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace
{

// The words of the commands the header lists ("//   wait frame idle   ..."): the leading words
// before the first argument ("<...>", "[...]") or the gap before the description.
std::vector<std::vector<std::string>> ListedCommands()
{
    std::ifstream header(quenlark::test::TestDataFolder() + "/../../ui/wx/testhook/CScriptRunner.h");
    std::vector<std::vector<std::string>> listed;
    std::string line;
    while (std::getline(header, line))
    {
        if (line.rfind("//   ", 0) != 0 || line.size() < 6 || line[5] == ' ')
            continue;
        const std::string command = line.substr(5, line.find("  ", 5) - 5);
        std::istringstream tokens(command);
        std::vector<std::string> words;
        for (std::string token; tokens >> token && token.find_first_of("<[") == std::string::npos;)
            words.push_back(token);
        listed.push_back(words);
    }
    return listed;
}

bool StartsWith(const std::vector<std::string>& words, const std::vector<std::string>& prefix)
{
    return prefix.size() <= words.size() && std::equal(prefix.begin(), prefix.end(), words.begin());
}

} // namespace

TEST(ScriptCommandsTest, TheRunnersHeaderListsEveryCommandAndOnlyCommandsTheHookKnows)
{
    CScriptCommands commands;
    RegisterScriptCommands(commands);
    const std::vector<std::vector<std::string>> listed = ListedCommands();
    ASSERT_GT(listed.size(), 50u);

    for (const std::string& registered : commands.GetWords())
    {
        std::istringstream tokens(registered);
        std::vector<std::string> words;
        for (std::string word; tokens >> word;)
            words.push_back(word);
        const bool found = std::any_of(listed.begin(), listed.end(),
                                       [&words](const auto& line) { return StartsWith(line, words); });
        EXPECT_TRUE(found) << "not in the header: " << registered;
    }
    for (const std::vector<std::string>& line : listed)
    {
        ASSERT_GE(line.size(), 2u);
        const std::vector<std::string> arguments(line.begin() + 1, line.end());
        std::size_t used = 0;
        EXPECT_NE(commands.Find(line[0], arguments, used), nullptr)
            << "listed but unknown: " << line[0] << " " << arguments[0];
    }
}
