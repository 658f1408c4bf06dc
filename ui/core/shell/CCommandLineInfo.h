#pragma once

// What the program was started to do, read from its arguments as they arrived (bytes, so that a
// path in any encoding stays intact): nothing in particular, open one file, or something else
// (an option), which starts the program as usual without handing anything to a running instance.

#include "foundation/text/CUtf8String.h"

class CCommandLineInfo
{
public:
    enum class Command
    {
        FileNew,  // no argument
        FileOpen, // one file
        Other,    // options or several arguments
    };

    // argv[0] is the program.
    static CCommandLineInfo Parse(int argc, const char* const* argv);

    Command GetCommand() const { return m_command; }
    const CUtf8String& GetFileName() const { return m_fileName; }
    // Whether a second start hands this over to the running instance and ends.
    bool HandsOver() const { return m_command != Command::Other; }

private:
    Command m_command = Command::FileNew;
    CUtf8String m_fileName;
};
