/*
 * Sorts the arguments into one of three commands. Only a single argument that is non-empty and
 * does not start with '-' is taken as a file.
 */
#include "ui/core/shell/CCommandLineInfo.h"

#include <cstring>

CCommandLineInfo CCommandLineInfo::Parse(int argc, const char* const* argv)
{
    CCommandLineInfo info;
    if (argc <= 1)
        return info;
    const char* argument = argv[1];
    // A null, empty or dash-led single argument falls to Other, as does any count above one.
    if (argc == 2 && argument != nullptr && argument[0] != '\0' && argument[0] != '-')
    {
        info.m_command = Command::FileOpen;
        info.m_fileName = CUtf8String(argument, 0, static_cast<unsigned>(std::strlen(argument)));
        return info;
    }
    info.m_command = Command::Other;
    return info;
}
