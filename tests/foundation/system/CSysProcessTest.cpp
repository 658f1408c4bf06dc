/*
 * Tests the process helpers and CSysProcess on a POSIX system: detached launches that must not
 * leave zombies, checks and kills by process id, arguments passed without a shell, reading and
 * writing a child through a pipe, terminating a child, shell commands and finding another running
 * instance by name. Child exit and reaping happen on their own schedule, so Eventually polls a
 * condition for up to five seconds. IsReaped uses kill with signal 0 and tells a fully reaped
 * process from a zombie.
 */
#include "foundation/system/CSysProcess.h"
#include "foundation/desktop/DesktopUtilities.h"
#include "foundation/system/CSysThread.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace
{

using quenlark::test::ReadFileText;
using quenlark::test::TempDir;

// Polls `condition` for up to five seconds.
bool Eventually(const std::function<bool()>& condition)
{
    // Checks every 5 ms and returns as soon as the condition holds; it returns false only once the
    // deadline has passed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        CSysThread::Sleep(5);
    }
    return true;
}

// Gone entirely: a zombie would still answer kill(pid, 0).
bool IsReaped(pid_t processId)
{
    // kill(pid, 0) fails with ESRCH only after the parent has reaped the child.
    return kill(processId, 0) != 0 && errno == ESRCH;
}

std::u16string Wide(const std::string& text)
{
    // Converts UTF-8 to UTF-16 through CUtf8String for the helpers that take wide strings.
    return std::u16string(CUtf8String(text.c_str()).GetWide());
}

TEST(CSysProcessTest, DetachedChildrenAreReapedWhenTheyEnd)
{
    const pid_t quick = LaunchDetached({"true"});
    ASSERT_GT(quick, 0);
    // "true" exits at once, so its pid disappearing shows that the launcher reaps detached
    // children.
    EXPECT_TRUE(Eventually([&] { return IsReaped(quick); })) << "no zombie may be left";

    const pid_t sleeper = LaunchDetached({"sleep", "30"});
    ASSERT_GT(sleeper, 0);
    EXPECT_TRUE(IsProcessRunning(sleeper));
    EXPECT_TRUE(KillProcess(sleeper));
    EXPECT_TRUE(Eventually([&] { return IsReaped(sleeper); }));
    EXPECT_FALSE(IsProcessRunning(sleeper));
    // Once the process is reaped, KillProcess reports false for its pid.
    EXPECT_FALSE(KillProcess(sleeper));
}

TEST(CSysProcessTest, NothingStartsWithoutAProgram)
{
    // No arguments, an empty program name and a path that does not exist all return 0 instead of a
    // process id.
    EXPECT_EQ(LaunchDetached({}), 0);
    EXPECT_EQ(LaunchDetached({""}), 0);
    EXPECT_EQ(LaunchDetached({"/no/such/program"}), 0);
    EXPECT_FALSE(RunAndWait({u"/no/such/program"}, true));
}

TEST(CSysProcessTest, ProcessIdsThatNameGroupsAreRefused)
{
    // kill(0) and kill(-1) would hit this process group or every process we may signal.
    for (pid_t processId : {0, -1, -2})
    {
        // Zero and negative ids name process groups, so both calls must refuse them.
        EXPECT_FALSE(IsProcessRunning(processId)) << processId;
        EXPECT_FALSE(KillProcess(processId)) << processId;
    }
    EXPECT_TRUE(IsProcessRunning(getpid()));
}

TEST(CSysProcessTest, ArgumentsReachTheProgramLiterally)
{
    // The shell characters reach echo as separate literal arguments, which it prints joined by
    // spaces.
    CSysProcess echo("echo", {"a; rm -rf b", "$HOME", "*"});
    const int pipe = echo.Launch("r");
    ASSERT_GE(pipe, 0);
    EXPECT_EQ(echo.GetState(), CSysProcess::kStateRunning);
    EXPECT_GT(echo.GetStartTime(), 0);
    char line[128];
    ASSERT_GT(ReadPipeLine(line, sizeof(line), pipe), 0);
    EXPECT_STREQ(line, "a; rm -rf b $HOME *\n");
    // At end of output the read returns 0 and leaves an empty string in the buffer.
    EXPECT_EQ(ReadPipeLine(line, sizeof(line), pipe), 0) << "end of output";
    EXPECT_STREQ(line, "");

    TempDir dir;
    const std::string name = "x; touch pwned";
    // The ";" stays part of the file name, and no "pwned" file may appear in the working
    // directory.
    ASSERT_TRUE(RunAndWait({u"touch", Wide(dir.File(name))}, /*wait=*/true));
    EXPECT_TRUE(std::filesystem::exists(dir.File(name)));
    EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST(CSysProcessTest, ReadPipeLineStopsAtTheBufferSize)
{
    // printf turns the backslash-n in its argument into a newline, so the output is "abcdef", a
    // newline, then "xy".
    CSysProcess printer("printf", {"abcdef\\nxy"});
    const int pipe = printer.Launch("r");
    ASSERT_GE(pipe, 0);
    char buffer[4];
    struct Expected
    {
        int count;
        const char* text;
    };
    for (const Expected& expected :
         {Expected{3, "abc"}, Expected{3, "def"}, Expected{1, "\n"}, Expected{2, "xy"}, Expected{0, ""}})
    {
        // A 4-byte buffer holds 3 characters and a terminator, so the reads give "abc", "def", the
        // newline on its own, "xy", then 0.
        EXPECT_EQ(ReadPipeLine(buffer, sizeof(buffer), pipe), expected.count) << expected.text;
        EXPECT_STREQ(buffer, expected.text);
    }
}

TEST(CSysProcessTest, WritePipeFeedsTheChildsInput)
{
    TempDir dir;
    const std::string output = dir.File("out.txt");
    pid_t processId = 0;
    {
        CSysProcess tee("tee", {output});
        // Mode "w" returns a descriptor for the child's input; a second Launch on the same object
        // returns -1.
        const int pipe = tee.Launch("w");
        ASSERT_GE(pipe, 0);
        EXPECT_EQ(tee.Launch("w"), -1) << "one child per object";
        processId = tee.GetProcessId();
        ASSERT_EQ(write(pipe, "piped\n", 6), 6);
    } // closing the pipe ends the child's input
    // Once tee is reaped it has read to the end of its input and written the file.
    EXPECT_TRUE(Eventually([&] { return IsReaped(processId); }));
    EXPECT_EQ(ReadFileText(output), "piped\n");
}

TEST(CSysProcessTest, TerminateKillsARunningChildOrNotesThatItEnded)
{
    CSysProcess sleeper("sleep", {"30"});
    // Terminate fails before Launch because there is no child.
    EXPECT_FALSE(sleeper.Terminate()) << "not started";
    ASSERT_GE(sleeper.Launch("r"), 0);
    // A running child is killed and reaped, and its state becomes kStateKilled.
    EXPECT_TRUE(sleeper.Terminate());
    EXPECT_EQ(sleeper.GetState(), CSysProcess::kStateKilled);
    EXPECT_TRUE(IsReaped(sleeper.GetProcessId()));

    CSysProcess quick("true", {});
    ASSERT_GE(quick.Launch("r"), 0);
    ASSERT_TRUE(Eventually([&] { return !IsProcessRunning(quick.GetProcessId()); }));
    // For a child that has already exited, Terminate still returns true, sets kStateEnded and
    // reaps it.
    EXPECT_TRUE(quick.Terminate());
    EXPECT_EQ(quick.GetState(), CSysProcess::kStateEnded);
    EXPECT_TRUE(IsReaped(quick.GetProcessId()));
}

TEST(CSysProcessTest, ShellCommandRunsThroughTheShell)
{
    TempDir dir;
    const std::string output = dir.File("shell.txt");
    ASSERT_TRUE(RunShellCommand(Wide("echo from-shell > '" + output + "'")));
    // The output is polled because the file may be written after RunShellCommand returns.
    EXPECT_TRUE(Eventually([&] { return ReadFileText(output) == "from-shell\n"; }));
}

TEST(CSysProcessTest, FindsAnotherProcessByExecutableNameButNeverItself)
{
    TempDir dir;
    // Adding this process's id makes the copied program's name unlikely to match anything else
    // that is running.
    const std::string name = "QlkSleeper" + std::to_string(getpid());
    const std::string program = dir.File(name);
    std::filesystem::copy_file("/bin/sleep", program);
    const pid_t sleeper = LaunchDetached({program, "30"});
    ASSERT_GT(sleeper, 0);
    std::string lower = name;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Searching with the lowercased name still finds the sleeper.
    EXPECT_TRUE(Eventually([&] { return FindOtherInstance(lower.c_str()) == sleeper; }));
    KillProcess(sleeper);
    EXPECT_TRUE(Eventually([&] { return FindOtherInstance(name.c_str()) == 0; }));

    // Searching for this test program's own name must never return this process.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").filename();
    EXPECT_NE(FindOtherInstance(self.c_str()), getpid());
    // An empty name matches nothing and gives 0.
    EXPECT_EQ(FindOtherInstance(""), 0);
}

} // namespace
