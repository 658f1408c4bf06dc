#pragma once

// The test script hook's commands: a registry of named commands, each a function of the running
// script's context and the command's arguments. Commands are registered in groups by concern, one
// file per group; a new group adds its function below and one call in RegisterScriptCommands.
//
// The hook exists only when QUENLARK_TEST_SCRIPT names a command file (see CScriptRunner.h).

#include "foundation/IMessageBoxPort.h"
#include "ui/core/CFrameMessageRouter.h"
#include "ui/core/CMainFrameCore.h"

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

class CMainFrame;
class CScriptRunner;
class wxRect;

// Message boxes while a script runs: never shown; each takes the next queued answer (none queued:
// OK, or No for a question) and is recorded.
class CScriptPrompts final : public IMessageBoxPort
{
public:
    struct Prompt
    {
        std::string text;
        unsigned style = 0;
        int answer = 0;
    };

    int Show(const char* text, const char* caption, unsigned style) override;
    void QueueAnswer(int answer) { m_answers.push_back(answer); }
    const std::vector<Prompt>& GetShown() const { return m_shown; }

private:
    std::deque<int> m_answers;
    std::vector<Prompt> m_shown;
};

// The UI thread's latency while a probe runs: a timer that should fire every kPeriod, and how late
// each tick came.
struct CLatencyProbe
{
    static constexpr std::chrono::milliseconds kPeriod{10};
    bool running = false;
    std::chrono::steady_clock::time_point last;
    std::vector<double> lateMilliseconds;
};

struct CScriptContext
{
    CMainFrame* frame = nullptr; // null once the window has closed
    CScriptRunner* runner = nullptr;
    CScriptPrompts prompts;
    // Every frame message handled since the script started, in order (at most kMaxMessages), and
    // whether the main window was shown then.
    struct Message
    {
        CFrameCall call;
        bool windowShown = false;
    };
    static constexpr std::size_t kMaxMessages = 10000;
    std::vector<Message> messages;
    CLatencyProbe probe;
    // The last screen capture of a shot waiting for the window to settle.
    std::string lastCapture;
    // Where the close command writes its report once the frame has shut down.
    std::string closeReport;
};

struct CScriptResult
{
    enum class Kind
    {
        Done,
        Wait, // not yet: the command is run again shortly, until its time limit
        Fail,
    };
    Kind kind = Kind::Done;
    std::string error;

    static CScriptResult Done() { return CScriptResult{}; }
    static CScriptResult Wait() { return CScriptResult{Kind::Wait, {}}; }
    static CScriptResult Fail(std::string error) { return CScriptResult{Kind::Fail, std::move(error)}; }
};

class CScriptCommands
{
public:
    using Command = std::function<CScriptResult(CScriptContext& context, const std::vector<std::string>& arguments)>;

    // How long a waiting command may wait unless it says otherwise.
    static constexpr std::chrono::seconds kDefaultLimit{120};

    void Register(const std::string& name, Command command);
    // Null for an unknown name.
    const Command* Find(const std::string& name) const;

private:
    std::map<std::string, Command> m_commands;
};

// ScriptCommandsFrame.cpp: waiting for the refresh, selecting, clicking, running commands, answering
// prompts and dialogs, sending messages, resizing, closing.
void RegisterFrameScriptCommands(CScriptCommands& commands);
// ScriptCommandsState.cpp: the state as JSON, screenshots, process figures and the latency probe.
void RegisterStateScriptCommands(CScriptCommands& commands);

// ScriptCommandsPreferences.cpp: the Preferences sheet (its pages, fields, keys, OK, state and
// screenshot) and the credential prompt.
void RegisterPreferencesScriptCommands(CScriptCommands& commands);

void RegisterScriptCommands(CScriptCommands& commands);

// A PNG of the screen's area once two captures in a row are alike (Wait until then).
CScriptResult ShotOnceSettled(CScriptContext& context, const wxRect& area, const std::string& path);

// Writes the text to the path through a temporary file renamed into place, so that a reader never
// sees half of it.
bool WriteScriptOutput(const std::string& path, const std::string& text);
