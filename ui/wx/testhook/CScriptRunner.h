#pragma once

// The test script hook. When the environment variable QUENLARK_TEST_SCRIPT names a command file,
// the program runs its commands on the UI thread, one line after the other (see ScriptCommands.h
// for the commands). The file is read as it grows, so a test may append commands while the program
// runs; the script ends with "close". Each command's outcome is appended to "<file>.log" ("ok",
// "failed: ..."), so a test learns at once when a command failed. Without the variable the program
// behaves as shipped.

#include "ui/wx/testhook/ScriptCommands.h"

#include <wx/event.h>
#include <wx/timer.h>

#include <fstream>
#include <memory>
#include <string>

class CScriptRunner final : public wxEvtHandler
{
public:
    static constexpr const char* kVariable = "QUENLARK_TEST_SCRIPT";

    // Null when the variable is not set.
    static std::unique_ptr<CScriptRunner> StartFromEnvironment(CMainFrame& frame);

    CScriptRunner(CMainFrame& frame, std::string scriptPath);
    ~CScriptRunner() override;

    // The frame has shut down: its report goes to the close command's file.
    void OnFrameClosed(const CShutdownReport& report);

    void Log(const std::string& line);
    // The UI thread's latency probe (see CLatencyProbe).
    void StartProbe();
    void StopProbe();

private:
    // Runs commands until one waits or the file has no more lines.
    void Step();
    bool ReadNextLine(std::string& line);
    void ScheduleStep(int milliseconds);
    void OnLatencyTick();

    CScriptContext m_context;
    // The frame's own file dialog, put back when the runner goes before the frame.
    IFileDialogPort* m_frameFileDialog = nullptr;
    CScriptCommands m_commands;
    std::string m_scriptPath;
    std::ifstream m_script;
    std::ofstream m_log;
    std::string m_partialLine;
    int m_lineNumber = 0;
    // The command being waited for, and since when.
    std::string m_pendingLine;
    std::chrono::steady_clock::time_point m_pendingSince;
    bool m_stepping = false;
    bool m_finished = false;
    wxTimer m_stepTimer;
    wxTimer m_probeTimer;
};
