#pragma once

// The test script hook's commands: a registry of commands by their words ("verb window" or "verb
// window control", see CScriptRunner.h for the grammar and the complete list), each a function of
// the running script's context and the arguments after those words. Commands are registered in
// groups by window, one file per group.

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
    // The labels of the last menu that opened (a context menu pops up in a loop of its own, while
    // the script goes on), and whether one has opened since a "menu" command.
    std::vector<std::string> lastMenu;
    // Whether each of its items was enabled as it opened.
    std::vector<bool> lastMenuEnabled;
    bool menuOpened = false;
    bool menuShown = false;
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
    using Arguments = std::vector<std::string>;
    using Command = std::function<CScriptResult(CScriptContext& context, const Arguments& arguments)>;

    // How long a waiting command may wait unless it says otherwise.
    static constexpr std::chrono::seconds kDefaultLimit{120};

    // `words`: the verb and the window, and the control when the command is for one control only
    // ("select frame tree"); a command of a window's named controls takes the control as its first
    // argument ("set dialog").
    void Register(const std::string& words, Command command);
    // The command the line's words name, the longest match first; null for none. `used` gets how
    // many of the line's arguments were words of the command.
    const Command* Find(const std::string& verb, const Arguments& arguments, std::size_t& used) const;
    // The words of every command, in order.
    std::vector<std::string> GetWords() const;

private:
    std::map<std::string, Command> m_commands;
};

// The groups: the main window's (ScriptCommandsFrame.cpp), its state, screenshot, process figures
// and latency probe (ScriptCommandsState.cpp), the real mouse and keys on its tree
// (ScriptCommandsTree.cpp), its item list's records (ScriptCommandsItems.cpp), messages carrying a
// tree node (ScriptCommandsDirectory.cpp), the modal dialogs, message boxes and file dialogs
// (ScriptCommandsDialog.cpp), the Preferences sheet (ScriptCommandsPreferences.cpp), the download
// windows (ScriptCommandsDownloads.cpp), the tray and the notifier (ScriptCommandsTray.cpp).
void RegisterFrameScriptCommands(CScriptCommands& commands);
void RegisterStateScriptCommands(CScriptCommands& commands);
void RegisterTreeScriptCommands(CScriptCommands& commands);
void RegisterItemScriptCommands(CScriptCommands& commands);
void RegisterDirectoryScriptCommands(CScriptCommands& commands);
void RegisterDialogScriptCommands(CScriptCommands& commands);
void RegisterPreferencesScriptCommands(CScriptCommands& commands);
void RegisterDownloadScriptCommands(CScriptCommands& commands);
void RegisterTrayScriptCommands(CScriptCommands& commands);

void RegisterScriptCommands(CScriptCommands& commands);

// A whole number, decimal or 0x-prefixed; false for any other text.
bool ReadNumber(const std::string& text, long& out);
// A tree node by its labels from the top level, separated by "/" ("Main/News/Alpha"); a label
// matches as shown or without its unread count. kNoTreeItem when there is none.
TreeItem FindTreeNodeByPath(const ITreePort& tree, const std::string& path);

// Writes the text to the path through a temporary file renamed into place, so that a reader never
// sees half of it.
bool WriteScriptOutput(const std::string& path, const std::string& text);
// The same, as a command's result.
CScriptResult WriteScriptFile(const std::vector<std::string>& arguments, const std::string& text);

// Saves a PNG of the screen's rectangle once two captures in a row are alike (a window paints a
// little after it has been asked to); Wait until then.
CScriptResult SaveSettledShot(CScriptContext& context, const wxRect& rect, const std::string& path);
// The innermost modal dialog on the screen, or null.
wxDialog* FindModalDialog();
// The named control of `window` (see ScriptControls.h) given as the first argument; null with the
// failure in `failure` when there is no argument or no such control.
wxWindow* ArgumentControl(wxWindow& window, const std::vector<std::string>& arguments,
                          CScriptResult& failure);
// A click on the button, as the button sends it; Fail for a control that is no enabled button.
CScriptResult ClickButton(wxWindow* control, const std::string& name);
