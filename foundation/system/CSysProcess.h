#pragma once

// Child processes, started with posix_spawn from an argument vector: no shell ever reads the
// arguments, so a text such as "a; rm -rf b" reaches the program as one literal argument. The
// program is looked up on PATH when it has no '/'.
//
// Children are never left as zombies: whoever does not wait for a child hands it to a detached
// waiter thread that reaps it when it ends.

#include "foundation/text/CUtf8String.h"

#include <sys/types.h>

#include <ctime>
#include <string>
#include <vector>

class CSysProcess
{
public:
    static constexpr int kStateNew = 0;
    static constexpr int kStateRunning = 1;
    static constexpr int kStateKilled = 2;
    static constexpr int kStateEnded = 3;

    // `program` is argument 0 as well; `arguments` follow it.
    CSysProcess(const CUtf8String& program, std::vector<std::string> arguments);
    // Closes the pipe; a child not yet reaped is handed to a waiter thread.
    virtual ~CSysProcess();
    CSysProcess(const CSysProcess&) = delete;
    CSysProcess& operator=(const CSysProcess&) = delete;

    // Starts the child once, with a pipe in place of its standard output (mode "r": the read end is
    // returned) or its standard input (mode "w": the write end is returned). The pipe stays owned
    // by this object and is closed with it. -1 on failure.
    int Launch(const char* mode);
    // Kills a child that still runs (state 2) or records that it had ended (state 3); false when
    // no child was started.
    bool Terminate();

    const CUtf8String& GetCommandLine() const { return m_commandLine; }
    const std::vector<std::string>& GetArguments() const { return m_arguments; }
    pid_t GetProcessId() const { return m_processId; }
    int GetPipe() const { return m_pipe; }
    int GetState() const { return m_state; }
    std::time_t GetStartTime() const { return m_startTime; }

private:
    CUtf8String m_commandLine;
    std::vector<std::string> m_arguments;
    pid_t m_processId;
    int m_pipe;
    int m_state;
    std::time_t m_startTime;
    bool m_reaped;
};

// Starts arguments[0] with the rest as its arguments, standard input from /dev/null, not waited
// for. The process id, or 0 when nothing could be started.
pid_t LaunchDetached(const std::vector<std::string>& arguments);
// The same, waiting for the child when `wait` is set. False when it could not be started.
bool SpawnProcess(const std::vector<std::string>& arguments, bool wait);
// Reads one byte at a time up to and including LF, at most size - 1 bytes, and ends the text with
// NUL. The number of bytes read: 0 at end of input, -1 on error.
int ReadPipeLine(char* buffer, int size, int fd);
// True when a process with that id exists and has not ended (a zombie has ended).
bool IsProcessRunning(pid_t processId);
// Kills the process when it still runs. Refuses ids below 1, which would name process groups.
bool KillProcess(pid_t processId);
// Another process (not this one) whose executable name equals `name` without regard to case; its
// id, or 0 when there is none.
pid_t FindOtherInstance(const char* name);
