#pragma once

// The test script hook's commands: a registry of named commands, each a function of the running
// script's context and the command's arguments. Commands are registered in groups by concern, one
// file per group; a new group adds its function below and one call in RegisterScriptCommands.
//
// The hook exists only when QUENLARK_TEST_SCRIPT names a command file (see CScriptRunner.h). The
// commands so far (a waiting command takes its time limit in seconds as its last argument):
//   wait-idle, wait-message <number>, wait-page <text>   wait for the first refresh to be done, a
//                                                         frame message, a page in the browser pane
//   select <path>, expand <path>                          a tree node by its labels, "a/b/c"
//   click-row <index>, command <number>, send <message> [wParam] [text]
//   answer <yes|no|ok|cancel>                             the next message box's answer
//   dialog <ok|cancel>                                    ends the modal dialog that opens
//   browse <url>, resize <width> <height>
//   dump <file>, shot <file>, stats <file>, probe <start|stop>
//   modal-set <control> <value>, modal-press <ok|cancel>  a field of the modal dialog, its buttons
//   modal-dump <file>, dialog-shot <file>                 the modal dialog as JSON, its screenshot
//   tree-command-after <path> <command>, send-after <message> [text], focus-item-list
//   wait-title <text>                                     the browser pane's page title
//   close [report file]

#include "foundation/desktop/IMessageBoxPort.h"
#include "ui/core/common/IFileDialogPort.h"
#include "ui/core/frame/CFrameMessageRouter.h"
#include "ui/core/frame/CMainFrameCore.h"

#include <wx/gdicmn.h>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

class CMainFrame;
class CScriptRunner;
class wxDialog;
class wxWindow;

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

// File dialogs while a script runs: never shown; each takes the next queued answer (a path, or
// "cancelled" when none is queued) and is recorded.
class CScriptFileDialogs final : public IFileDialogPort
{
public:
    struct Dialog
    {
        FileDialogRequest request;
        std::string answer; // empty: cancelled
    };

    int DoModal(const FileDialogRequest& request, CUtf8String& path) override;
    // An empty path answers the next dialog with Cancel.
    void QueueAnswer(std::string path) { m_answers.push_back(std::move(path)); }
    const std::vector<Dialog>& GetShown() const { return m_shown; }

private:
    std::deque<std::string> m_answers;
    std::vector<Dialog> m_shown;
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
    CScriptFileDialogs fileDialogs;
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
    // The next step waits for the next turn of the event loop: a dialog just ended leaves its own
    // loop only then, and ending another one before that would end the wrong loop.
    bool yieldAfter = false;

    static CScriptResult Done() { return CScriptResult{}; }
    static CScriptResult DoneThenYield() { return CScriptResult{Kind::Done, {}, true}; }
    static CScriptResult Wait() { return CScriptResult{Kind::Wait, {}}; }
    static CScriptResult Fail(std::string error) { return CScriptResult{Kind::Fail, std::move(error)}; }
};

class CScriptCommands
{
public:
    using Command =
        std::function<CScriptResult(CScriptContext& context, const std::vector<std::string>& arguments)>;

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
// ScriptCommandsTree.cpp: the mouse and keys on the subscription tree, and its context commands.
void RegisterTreeScriptCommands(CScriptCommands& commands);
// ScriptCommandsTray.cpp: minimising to the tray, the notifier, the language, their state and shots.
void RegisterTrayScriptCommands(CScriptCommands& commands);

// ScriptCommandsDownloads.cpp: the Download Manager and BitTorrent windows: waiting for them,
// their lists as JSON, their screenshots, their buttons and context-menu commands.
void RegisterDownloadScriptCommands(CScriptCommands& commands);

// ScriptCommandsDirectory.cpp: messages that carry a tree node, as the tree view sends them.
void RegisterDirectoryScriptCommands(CScriptCommands& commands);

// ScriptCommandsItems.cpp: the item list's rows as JSON, and waiting for them.
void RegisterItemScriptCommands(CScriptCommands& commands);

// ScriptCommandsPreferences.cpp: the Preferences sheet (its pages, fields, keys, OK, state and
// screenshot) and the credential prompt.
void RegisterPreferencesScriptCommands(CScriptCommands& commands);

// ScriptCommandsOpml.cpp: the open modal dialog's controls (dialog-set, dialog-click, dialog-check,
// dialog-select, dialog-key, dialog-command), waiting for it to close (wait-dialog-closed), its
// state (dialog-dump), its screenshot (dialog-shot), and waiting for a dialog by its title (wait-dialog).
void RegisterOpmlScriptCommands(CScriptCommands& commands);
// ScriptCommandsSubscriptions.cpp: the fields and buttons of the modal dialog shown, its state as
// JSON and its screenshot; tree commands and messages run after the script step (they may open a
// modal dialog).
void RegisterSubscriptionScriptCommands(CScriptCommands& commands);

void RegisterScriptCommands(CScriptCommands& commands);

// A whole number, decimal or 0x-prefixed; false for any other text.
bool ReadNumber(const std::string& text, long& out);
// A tree node by its labels from the top level, separated by "/" ("Main/News/Alpha"); a label
// matches as shown or without its unread count. kNoTreeItem when there is none.
TreeItem FindTreeNodeByPath(const ITreePort& tree, const std::string& path);

// Writes the text to the path through a temporary file renamed into place, so that a reader never
// sees half of it.
bool WriteScriptOutput(const std::string& path, const std::string& text);

// Saves a PNG of the screen's rectangle once two captures in a row are alike (a window paints a
// little after it has been asked to); Wait until then.
CScriptResult SaveSettledShot(CScriptContext& context, const wxRect& rect, const std::string& path);
// The innermost modal dialog on the screen, or null.
wxDialog* FindModalDialog();
// Gives a dialog's control a value as a user would: a text, a combo box's text, a check box (1 or
// 0), a date ("YYYY-MM-DD") or a choice by its text.
CScriptResult SetDialogControl(wxWindow* control, const std::string& value);
