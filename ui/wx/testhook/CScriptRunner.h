#pragma once

// The test script hook, linked only into the test build of the program (the window tests and the
// start-up benchmark run it; the program a user runs has none of it). When the environment
// variable QUENLARK_TEST_SCRIPT names a command file, the program runs its commands on the UI
// thread, one line after the other. The file is read as it grows, so a test may append commands
// while the program runs; the script ends with "close frame". Each command's outcome is appended
// to "<file>.log" ("ok ...", "failed ...: why"), so a test learns at once when a command failed.
//
// Every command is: <verb> <window> [<control>] [<arguments>] [<seconds>]
// A command that waits (for its window, or for a state) takes its time limit in seconds as its last
// argument when that is a number (else 120). Windows: "frame" (the main window; its parts "tree",
// "items", "browser" and "tray" stand as its controls), "dialog" (the innermost modal dialog),
// "prefs" (the Preferences sheet, the page in front), "downloads" (the innermost download
// window), "menu" (the last menu that opened), "notifier", "message-box" and "file-dialog" (the next ones to
// come), "app" (the process, the mouse and keys). A dialog's, page's or download window's control is named as
// ScriptControls.h says ("url", "refresh-edit", "ok"), never by number. Paths are labels from the
// top, "a/b/c".
//
//   wait frame idle                         the first refresh has run and nothing of it is left
//   wait frame message <number>             a frame message of that number has been handled
//   wait frame tree <path>                  the tree has that node
//   wait frame items <count>                the item list has that many rows and no work left
//   wait frame browser page <text>          a loaded page (not the first blank one) holds the text
//   wait frame browser title <text>         the browser pane's page has that title
//   wait frame tray <in|out|minimized>      the window is in the tray, out of it, or minimised
//   wait dialog [title <text> | closed]     a modal dialog is open (with that title), or none is
//   wait dialog node <tree> <path>          the dialog's tree has that node
//   wait prefs                              the Preferences sheet is shown
//   wait downloads <manager|torrent>        that download window is shown innermost
//   wait downloads list <row> <col> <text>  its main list shows the text in that cell
//   wait notifier <0-3>                     hidden, sliding in, shown, sliding out
//   wait message-box <count>                that many message boxes have been shown
//   set dialog <control> <value>            as the user would (see SetControlAsUser)
//   set prefs <control> <value>
//   set frame browser <url>                 the browser pane goes to the address
//   click dialog <control>                  a button (ok, cancel or named): the dialog's checks run
//   click prefs <ok|control>                the sheet's OK, or a button of the page in front
//   click downloads <ok|control>            a button, pressed after this step
//   click frame items <row>                 a row, as a click selects it
//   click frame status                      the status bar's feed picture
//   click downloads list <row>
//   check dialog <list> <row> <0|1>         a row's check box
//   select frame tree <path>
//   select dialog <tree> <path>
//   select prefs pages <text>               the page with that text
//   select downloads tabs <index>           the BitTorrent window's detail tab
//   expand frame tree <path>
//   menu dialog <tree> <path>               the node's context menu, opened after this step
//   wait menu [closed]                      a menu has opened since (or none is shown)
//   menu frame items <row>                  the row's context menu, opened after this step
//   dump menu <file>                        the labels of the last menu that opened, and which
//                                           of its items were enabled
//   key dialog <tree> delete
//   key prefs <list> delete
//   key prefs <ctrl-tab|ctrl-shift-tab>
//   end dialog <ok|cancel>                  ends the dialog with that result (no checks run)
//   command frame <number>                  a menu command, run after this step
//   command frame tree <path> <number>      the tree's context command on the node, after this step
//   command dialog <number>                 a command of the dialog's context menu
//   command downloads list <row> <number>   the context menu's command on a row
//   send frame <message> [wParam] [text]    a frame message, handled before the next step
//   send frame tree <message> <wParam> <path>  one carrying a tree node
//   post frame <message> [text]             a frame message, handled after this step
//   focus frame items                       the keyboard focus to the item list
//   move frame tree <path> [dx dy]          the real pointer over the node's label
//   drag frame divider <tree|items> <pixels>  the divider right of the tree (below the item
//                                           list) dragged that far by the real pointer
//   press app <left|right|ctrl|shift|escape|up|down|home|end|pageup|pagedown|return>
//                                           a real button or key held
//   release app <...>                       and released
//   answer message-box <yes|no|ok|cancel>   the next message box's answer
//   answer file-dialog <path|cancel>        the next file dialog's answer
//   dump frame <file>                       the window's state as JSON (its dividers too)
//   dump frame items <file>                 the item list's rows and records
//   dump frame tray <file>                  the tray, the notifier and the language
//   dump dialog <file>                      its title and named controls
//   dump prefs <file>                       its pages, the page in front's controls, the focus,
//                                           every text shown (WriteWindowTexts)
//   dump downloads <file>                   every shown download window's lists and texts
//   shot frame <file>                       a PNG of the window once it has settled
//   shot dialog <file>
//   shot prefs <file>
//   shot downloads <file>                   once its lists have drawn, too
//   shot notifier <file>
//   stats app <file>                        the clock, the peak memory, the latency probe's figures
//   probe app <start|stop>                  the UI thread's latency probe
//   resize frame <width> <height>
//   minimize frame                          as the title bar's button
//   close frame [report file]               the report says what could not be stopped

#include "ui/wx/app/IAppExtension.h"
#include "ui/wx/testhook/ScriptCommands.h"

#include <wx/event.h>
#include <wx/eventfilter.h>
#include <wx/timer.h>

#include <fstream>
#include <memory>
#include <string>

class CScriptRunner final : public wxEvtHandler, public wxEventFilter, public IAppExtension
{
public:
    static constexpr const char* kVariable = "QUENLARK_TEST_SCRIPT";

    // Null when the variable is not set.
    static std::unique_ptr<IAppExtension> StartFromEnvironment(CMainFrame& frame);

    CScriptRunner(CMainFrame& frame, std::string scriptPath);
    ~CScriptRunner() override;

    // The frame has shut down: its report goes to the close command's file.
    void OnFrameClosed(const CShutdownReport& report) override;
    // Records every menu that opens (see CScriptContext::lastMenu); lets every event pass.
    int FilterEvent(wxEvent& event) override;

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
