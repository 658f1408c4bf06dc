#pragma once

// The real program started by a test: in a home, XDG folders and a documents folder of its own, on
// the display the test runs under, driven through its test script hook (QUENLARK_TEST_SCRIPT).
// Commands are appended to the script while the program runs; the test waits for their outcome in
// the script's log, never for a fixed time.

#include "tests/support/JsonValue.h"

#include <sys/types.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace quenlark::test
{

class ProgramUnderTest
{
public:
    // Everything the program writes lies below `folder` (which must exist).
    explicit ProgramUnderTest(const std::string& folder);
    // Kills the program when it still runs.
    ~ProgramUnderTest();
    ProgramUnderTest(const ProgramUnderTest&) = delete;
    ProgramUnderTest& operator=(const ProgramUnderTest&) = delete;

    static std::string ProgramPath();

    const std::string& Folder() const { return m_folder; }
    // The folder the program takes as the user's documents (its data folder is "Quenlark" inside).
    std::string DocumentsFolder() const { return m_folder + "/Documents"; }
    std::string ScriptPath() const { return m_folder + "/script.txt"; }
    std::string File(const std::string& name) const { return m_folder + "/" + name; }
    // An extra environment variable for the programs started from now on.
    void SetEnvironment(const std::string& name, const std::string& value) { m_extra[name] = value; }

    // Starts the program with the arguments and the script hook; false when it could not start.
    bool Start(const std::vector<std::string>& arguments = {});
    // Appends one command line to the script.
    void AddCommand(const std::string& line);
    // Commands appended so far.
    std::size_t GetCommandCount() const { return m_commands; }
    // Once the program has ended: an empty script and log for the next start, counted from 0.
    void ResetScript();
    // Waits until the program has run `count` commands in all; false (with the first failure or
    // "timed out" in `failure`) otherwise.
    bool WaitForCommands(std::size_t count, std::chrono::seconds limit = std::chrono::seconds(120),
                         std::string* failure = nullptr);
    // The program's exit status; -1 when it had not ended within the limit (it is then killed).
    int Wait(std::chrono::seconds limit = std::chrono::seconds(120));
    bool IsRunning() const { return m_pid > 0; }

    // Another start of the program in the same environment, without a script, run to its end: the
    // exit status, or -1 when it ran past the limit.
    int RunOnce(const std::vector<std::string>& arguments,
                std::chrono::seconds limit = std::chrono::seconds(60));

private:
    std::vector<std::string> Environment(bool withScript) const;
    pid_t Spawn(const std::vector<std::string>& arguments, bool withScript) const;
    static int WaitFor(pid_t pid, std::chrono::seconds limit);

    void KeepScreenshots() const;

    std::string m_folder;
    std::map<std::string, std::string> m_extra;
    pid_t m_pid = -1;
    std::size_t m_commands = 0;
    int m_exitStatus = -1; // of a program that ended while the test waited for its commands
};

// The JSON file a script command wrote, parsed; a parse error fails the test.
JsonValue ReadJson(const std::string& path);

} // namespace quenlark::test
