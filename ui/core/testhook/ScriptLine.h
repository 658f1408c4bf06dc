#pragma once

// One line of the test script hook's command file: a verb and its arguments (the window, the
// control, the values), separated by blanks; an argument in double quotes may hold blanks (\" and
// \\ inside stand for " and \). Empty lines and lines starting with '#' hold no command.

#include <string>
#include <vector>

struct CScriptLine
{
    std::string name;
    std::vector<std::string> arguments;
};

// False for a line without a command (or with an unterminated quote).
bool ParseScriptLine(const std::string& line, CScriptLine& out);
