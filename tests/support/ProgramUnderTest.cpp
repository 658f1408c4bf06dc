/*
 * Runs the built program as a child process in a folder of its own, with the home, XDG and
 * documents folders redirected into that folder. Start launches the program reading a command
 * script, and a test appends lines to the script with AddCommand. WaitForCommands polls the
 * script's log, which gains one line per handled command, until enough lines are there, a failure
 * line appears, the program exits or time runs out. Wait, WaitFor and RunOnce reap a child and
 * turn how it ended into an exit code, or 128 plus the signal number. The destructor kills a
 * program that is still running.
 */
#include "tests/support/ProgramUnderTest.h"

#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace quenlark::test
{

ProgramUnderTest::ProgramUnderTest(const std::string& folder) : m_folder(folder)
{
    for (const char* name : {"home", "config", "data", "cache", "runtime", "Documents"})
        std::filesystem::create_directories(m_folder + "/" + name);
    // The XDG base directory rules require the runtime folder to be private to its owner, with
    // mode 0700.
    chmod((m_folder + "/runtime").c_str(), 0700);
    // Opening for append creates an empty script when there is none, without emptying one that
    // already exists.
    std::ofstream(ScriptPath(), std::ios::app).close();
}

ProgramUnderTest::~ProgramUnderTest()
{
    if (m_pid > 0)
    {
        // SIGKILL followed by a blocking waitpid leaves no unreaped child once the object is gone.
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    KeepScreenshots();
}

// QUENLARK_SHOT_DIR keeps the run's screenshots for a look, named after the test that took them.
void ProgramUnderTest::KeepScreenshots() const
{
    const char* keep = std::getenv("QUENLARK_SHOT_DIR");
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Nothing is copied outside a running test or when the variable is unset.
    if (keep == nullptr || test == nullptr)
        return;
    std::error_code error;
    // The error_code overloads make a missing folder or a failed copy a quiet skip instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(m_folder, error))
    {
        if (entry.path().extension() != ".png")
            continue;
        const std::string name = std::string(test->test_suite_name()) + "." + test->name() + "." +
                                 entry.path().filename().string();
        std::filesystem::copy_file(entry.path(), std::filesystem::path(keep) / name,
                                   std::filesystem::copy_options::overwrite_existing, error);
    }
}

std::string ProgramUnderTest::ProgramPath()
{
    return ProgramFolder() + "/Quenlark";
}

std::vector<std::string> ProgramUnderTest::Environment(bool withScript) const
{
    // A map holds the inherited environment so that a later assignment replaces a name rather than
    // duplicating it; the value set last wins, which lets m_extra override the folders set here.
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry)
    {
        const std::string text(*entry);
        const std::size_t equals = text.find('=');
        if (equals != std::string::npos)
            variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
    variables["HOME"] = m_folder + "/home";
    variables["XDG_CONFIG_HOME"] = m_folder + "/config";
    variables["XDG_DATA_HOME"] = m_folder + "/data";
    variables["XDG_CACHE_HOME"] = m_folder + "/cache";
    variables["XDG_RUNTIME_DIR"] = m_folder + "/runtime";
    variables["QUENLARK_DOCUMENTS_DIR"] = DocumentsFolder();
    // The virtual display has no GPU: WebKit draws in software, where a screenshot sees it.
    variables["WEBKIT_DISABLE_COMPOSITING_MODE"] = "1";
    // The update check and the web site command stay on this machine.
    variables["QUENLARK_UPDATE_HOST"] = "http://127.0.0.1:9";
    // Removing an inherited script name keeps a run without a script from reading one.
    variables.erase("QUENLARK_TEST_SCRIPT");
    if (withScript)
        variables["QUENLARK_TEST_SCRIPT"] = ScriptPath();
    for (const auto& [name, value] : m_extra)
        variables[name] = value;
    std::vector<std::string> out;
    for (const auto& [name, value] : variables)
        out.push_back(name + "=" + value);
    return out;
}

pid_t ProgramUnderTest::Spawn(const std::vector<std::string>& arguments, bool withScript) const
{
    std::vector<std::string> argv = {ProgramPath()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const std::vector<std::string> env = Environment(withScript);
    // The pointer arrays point into argv and env, which live until posix_spawn returns; both
    // arrays end with the null entry that posix_spawn requires.
    std::vector<char*> argvPointers;
    for (const std::string& argument : argv)
        argvPointers.push_back(const_cast<char*>(argument.c_str()));
    argvPointers.push_back(nullptr);
    std::vector<char*> envPointers;
    for (const std::string& variable : env)
        envPointers.push_back(const_cast<char*>(variable.c_str()));
    envPointers.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn uses the path as given, without a PATH search, and returns nonzero on failure,
    // which is reported here as -1.
    if (posix_spawn(&pid, argv[0].c_str(), nullptr, nullptr, argvPointers.data(), envPointers.data()) != 0)
        return -1;
    return pid;
}

bool ProgramUnderTest::Start(const std::vector<std::string>& arguments)
{
    // Only this child is kept in m_pid; children started by RunOnce are reaped within that call.
    m_pid = Spawn(arguments, true);
    return m_pid > 0;
}

void ProgramUnderTest::AddCommand(const std::string& line)
{
    std::ofstream script(ScriptPath(), std::ios::app);
    script << line << '\n';
    // m_commands counts the lines added since the last ResetScript.
    ++m_commands;
}

void ProgramUnderTest::ResetScript()
{
    // Emptying the script and removing its log lets WaitForCommands count from zero again.
    std::ofstream(ScriptPath(), std::ios::trunc).close();
    std::filesystem::remove(ScriptPath() + ".log");
    m_commands = 0;
}

bool ProgramUnderTest::WaitForCommands(std::size_t count, std::chrono::seconds limit, std::string* failure)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;)
    {
        // The log is read from its start on each poll, so done counts every line written so far.
        std::ifstream log(ScriptPath() + ".log");
        std::string line;
        std::size_t done = 0;
        while (std::getline(log, line))
        {
            // A line beginning with "failed" ends the wait even when enough lines have already
            // come.
            if (line.rfind("failed", 0) == 0)
            {
                if (failure != nullptr)
                    *failure = line;
                return false;
            }
            ++done;
        }
        if (done >= count)
            return true;
        int status = 0;
        // WNOHANG checks for an ended program without blocking; once the program is reaped, its
        // status is kept for Wait, for example 137 for a kill by SIGKILL (128 + 9).
        if (m_pid > 0 && waitpid(m_pid, &status, WNOHANG) == m_pid)
        {
            m_pid = -1;
            m_exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            if (failure != nullptr)
                *failure = "the program ended with status " + std::to_string(m_exitStatus);
            return false;
        }
        if (std::chrono::steady_clock::now() > deadline)
        {
            if (failure != nullptr)
                *failure = "timed out after " + std::to_string(done) + " commands";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

int ProgramUnderTest::WaitFor(pid_t pid, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;)
    {
        int status = 0;
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        // waitpid fails for a pid that is not an unreaped child, and the result is then -1.
        if (ended < 0)
            return -1;
        if (std::chrono::steady_clock::now() > deadline)
        {
            // On timeout the child is killed and reaped so that it does not outlive the test, and
            // -1 is returned.
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

int ProgramUnderTest::Wait(std::chrono::seconds limit)
{
    // When WaitForCommands has already reaped the program, its stored status is returned.
    if (m_pid <= 0)
        return m_exitStatus;
    const int status = WaitFor(m_pid, limit);
    m_pid = -1;
    return status;
}

int ProgramUnderTest::RunOnce(const std::vector<std::string>& arguments, std::chrono::seconds limit)
{
    // Runs without the command script and waits within the call, leaving m_pid untouched.
    const pid_t pid = Spawn(arguments, false);
    return pid > 0 ? WaitFor(pid, limit) : -1;
}

JsonValue ReadJson(const std::string& path)
{
    std::string error;
    const JsonValue value = JsonValue::Parse(ReadFileText(path), &error);
    // A parse error is a nonfatal test failure naming the file, and the Null value is still
    // returned.
    EXPECT_TRUE(error.empty()) << path << ": " << error;
    return value;
}

} // namespace quenlark::test
