/*
 * Splits one script line into blank-separated words. Double quotes group a word that may hold
 * blanks, and a backslash inside quotes takes the next character literally. The first word becomes
 * the verb and the remaining words its arguments.
 */
#include "ui/core/testhook/ScriptLine.h"

bool ParseScriptLine(const std::string& line, CScriptLine& out)
{
    // `out` is reset even when the line is refused.
    out = CScriptLine();
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size())
    {
        // Only space, tab and CR separate words.
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        if (i >= line.size())
            break;
        std::string word;
        if (line[i] == '"')
        {
            ++i;
            bool closed = false;
            while (i < line.size())
            {
                // Any escaped character is kept as is, so \n inside quotes gives the letter n.
                if (line[i] == '\\' && i + 1 < line.size())
                {
                    word += line[i + 1];
                    i += 2;
                    continue;
                }
                if (line[i] == '"')
                {
                    closed = true;
                    ++i;
                    break;
                }
                word += line[i++];
            }
            if (!closed)
                return false;
        }
        else
        {
            // A quote inside an unquoted word stays a literal character, as in a"b.
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                word += line[i++];
        }
        words.push_back(word);
    }
    // A quoted first word that starts with '#' also marks a comment, and an empty quoted first
    // word holds no command.
    if (words.empty() || words.front().empty() || words.front()[0] == '#')
        return false;
    out.name = words.front();
    out.arguments.assign(words.begin() + 1, words.end());
    return true;
}
