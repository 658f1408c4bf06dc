/*
 * Drives the main frame from a test script named by an environment variable. A one-shot timer
 * reads the script line by line while the file may still be growing, runs each line through the
 * registered script commands, and appends "ok" or "failed" lines to a log beside the script. The
 * constructor sends logging, assertions, message boxes and the frame's file dialog to the script
 * context and observes the frame's router; the destructor undoes each of these that is still the
 * runner's own. An event filter records the last opened menu, and a second timer measures how late
 * the event loop runs.
 */
#include "ui/wx/testhook/CScriptRunner.h"

#include "ui/core/testhook/CJsonWriter.h"
#include "ui/core/testhook/ScriptLine.h"
#include "ui/wx/frame/CMainFrame.h"

#include <wx/log.h>
#include <wx/menu.h>

#include <cstdio>
#include <cstdlib>

namespace
{

// How soon a waiting command is tried again, and how soon a file with no new line is read again.
constexpr int kRetryMilliseconds = 20;
constexpr int kRereadMilliseconds = 50;

// Example: a last argument of "5" gives 5 seconds; "5s", "0" or "-3" fall back to kDefaultLimit,
// because strtol must consume the whole string and the value must be positive.
std::chrono::seconds CommandLimit(const CScriptLine& line)
{
    // A waiting command takes its time limit in seconds as its last argument when it is a number.
    if (!line.arguments.empty())
    {
        char* end = nullptr;
        const long seconds = std::strtol(line.arguments.back().c_str(), &end, 10);
        if (end != nullptr && *end == '\0' && seconds > 0)
            return std::chrono::seconds(seconds);
    }
    return CScriptCommands::kDefaultLimit;
}

} // namespace

std::unique_ptr<IAppExtension> CScriptRunner::StartFromEnvironment(CMainFrame& frame)
{
    // An unset or empty variable makes no runner, and the program runs as usual.
    const char* path = std::getenv(kVariable);
    if (path == nullptr || *path == '\0')
        return nullptr;
    return std::make_unique<CScriptRunner>(frame, path);
}

CScriptRunner::CScriptRunner(CMainFrame& frame, std::string scriptPath)
    : m_scriptPath(std::move(scriptPath)), m_script(m_scriptPath), m_log(m_scriptPath + ".log", std::ios::app)
{
    m_context.frame = &frame;
    m_context.runner = this;
    // Nobody is there to close a log window or an assertion box: both go to standard error.
    delete wxLog::SetActiveTarget(new wxLogStderr());
    // The handler only prints, so a failed assertion does not stop the run.
    wxSetAssertHandler([](const wxString& file, int line, const wxString& function, const wxString& condition,
                          const wxString& message) {
        std::fprintf(stderr, "assertion failed: %s:%d %s: %s %s\n", file.utf8_str().data(), line,
                     function.utf8_str().data(), condition.utf8_str().data(), message.utf8_str().data());
    });
    RegisterScriptCommands(m_commands);
    // The filter sees the events the application processes, which is how FilterEvent catches menus
    // opening and closing.
    wxEvtHandler::AddFilter(this);
    SetMessageBoxPort(&m_context.prompts);
    // The frame's file dialog is swapped for the script's; the old one is kept so that the
    // destructor can put it back.
    CFrameServices services = frame.GetCore().GetServices();
    m_frameFileDialog = services.fileDialog;
    services.fileDialog = &m_context.fileDialogs;
    frame.GetCore().AttachServices(services);
    // Each routed frame call is stored with whether the window was shown at that moment; once
    // kMaxMessages are held, later calls are dropped.
    frame.GetCore().GetRouter().SetObserver([this](const CFrameCall& call) {
        if (m_context.messages.size() < CScriptContext::kMaxMessages && m_context.frame != nullptr)
            m_context.messages.push_back(CScriptContext::Message{call, m_context.frame->IsShown()});
    });

    m_stepTimer.SetOwner(this);
    Bind(
        wxEVT_TIMER, [this](wxTimerEvent&) { Step(); }, m_stepTimer.GetId());
    m_probeTimer.SetOwner(this);
    Bind(
        wxEVT_TIMER, [this](wxTimerEvent&) { OnLatencyTick(); }, m_probeTimer.GetId());
    // The first step runs once the event loop turns, since ScheduleStep raises 0 to 1 ms.
    ScheduleStep(0);
}

CScriptRunner::~CScriptRunner()
{
    m_stepTimer.Stop();
    m_probeTimer.Stop();
    wxEvtHandler::RemoveFilter(this);
    // Only what is still the runner's own is restored: after the frame has closed nothing is
    // touched, and a file dialog attached by someone else since is kept.
    if (m_context.frame != nullptr)
    {
        m_context.frame->GetCore().GetRouter().SetObserver(nullptr);
        CFrameServices services = m_context.frame->GetCore().GetServices();
        if (services.fileDialog == &m_context.fileDialogs)
        {
            services.fileDialog = m_frameFileDialog;
            m_context.frame->GetCore().AttachServices(services);
        }
    }
    // The prompts answered here go with the runner.
    if (&GetMessageBoxPort() == &m_context.prompts)
        SetMessageBoxPort(nullptr);
}

int CScriptRunner::FilterEvent(wxEvent& event)
{
    if (event.GetEventType() == wxEVT_MENU_OPEN)
    {
        // Only the opened menu's direct items are recorded; separators are left out, so lastMenu
        // and lastMenuEnabled hold one entry for each other item, at the same index.
        if (const wxMenu* menu = static_cast<wxMenuEvent&>(event).GetMenu())
        {
            m_context.lastMenu.clear();
            m_context.lastMenuEnabled.clear();
            for (const wxMenuItem* item : menu->GetMenuItems())
            {
                if (!item->IsSeparator())
                {
                    m_context.lastMenu.push_back(item->GetItemLabelText().utf8_string());
                    m_context.lastMenuEnabled.push_back(item->IsEnabled());
                }
            }
            // menuOpened is only ever set here, while menuShown is cleared again by the close
            // event.
            m_context.menuOpened = true;
            m_context.menuShown = true;
        }
    }
    else if (event.GetEventType() == wxEVT_MENU_CLOSE)
        m_context.menuShown = false;
    // Event_Skip lets every event go on to its handlers as usual.
    return Event_Skip;
}

void CScriptRunner::Log(const std::string& line)
{
    m_log << line << '\n';
    // Flushed after each line, so the line reaches the file at once.
    m_log.flush();
}

void CScriptRunner::ScheduleStep(int milliseconds)
{
    // Once the run has finished nothing is scheduled; a delay under 1 ms is raised to 1.
    if (!m_finished)
        m_stepTimer.StartOnce(std::max(1, milliseconds));
}

bool CScriptRunner::ReadNextLine(std::string& line)
{
    // The test may still be writing the file: only whole lines count.
    std::string chunk;
    // Example: the file holds "a\nb" and "b" is still being written. The first call returns "a";
    // the next reads "b" at end of file and keeps it in m_partialLine; a later call joins it to
    // the rest once its newline arrives.
    while (std::getline(m_script, chunk))
    {
        if (m_script.eof())
        {
            m_partialLine += chunk;
            break;
        }
        line = m_partialLine + chunk;
        m_partialLine.clear();
        return true;
    }
    // Clears the end-of-file state so that the next read sees text appended in the meantime.
    m_script.clear();
    return false;
}

void CScriptRunner::Step()
{
    if (m_finished)
        return;
    // A command that waits on the web view runs a nested event loop, in which this timer may fire.
    if (m_stepping)
    {
        ScheduleStep(kRetryMilliseconds);
        return;
    }
    m_stepping = true;
    for (;;)
    {
        // A waiting command is retried from m_pendingLine without reading on, and it keeps its
        // line number.
        std::string text = m_pendingLine;
        if (text.empty())
        {
            if (!ReadNextLine(text))
            {
                ScheduleStep(kRereadMilliseconds);
                break;
            }
            ++m_lineNumber;
        }
        CScriptLine line;
        // A line that does not parse is skipped without a log entry.
        if (!ParseScriptLine(text, line))
            continue;
        std::size_t words = 0;
        // `words` tells how many leading arguments Find took as part of the command's name; they
        // are dropped from the arguments below.
        const CScriptCommands::Command* command = m_commands.Find(line.name, line.arguments, words);
        const std::string where = "line " + std::to_string(m_lineNumber) + " (" + line.name +
                                  (line.arguments.empty() ? std::string() : " " + line.arguments[0]) + ")";
        if (command == nullptr)
        {
            Log("failed " + where + ": unknown command");
            continue;
        }
        const bool closing = line.name == "close";
        // After the frame has gone, only close still runs; any other command is logged as failed.
        if (m_context.frame == nullptr && !closing)
        {
            Log("failed " + where + ": the window is closed");
            continue;
        }
        const CScriptCommands::Arguments arguments(
            line.arguments.begin() + static_cast<std::ptrdiff_t>(words), line.arguments.end());
        // The clock starts on a line's first try, not on its retries, so the limit covers the
        // whole wait.
        if (m_pendingLine.empty())
            m_pendingSince = std::chrono::steady_clock::now();
        const CScriptResult result = (*command)(m_context, arguments);
        if (result.kind == CScriptResult::Kind::Wait)
        {
            // Example: with a limit of 5 s, a command that keeps returning Wait is retried about
            // every 20 ms until more than 5 s have passed since its first try; it is then logged
            // as timed out and the next line is read.
            if (std::chrono::steady_clock::now() - m_pendingSince > CommandLimit(line))
            {
                Log("failed " + where + ": timed out");
                m_pendingLine.clear();
                continue;
            }
            m_pendingLine = text;
            ScheduleStep(kRetryMilliseconds);
            break;
        }
        m_pendingLine.clear();
        Log(result.kind == CScriptResult::Kind::Done ? "ok " + where
                                                     : "failed " + where + ": " + result.error);
        // close ends the run after its result is logged, and no further step is scheduled.
        if (closing)
        {
            m_finished = true;
            break;
        }
        // yieldAfter gives the event loop a turn before the next line runs.
        if (result.yieldAfter)
        {
            ScheduleStep(kRetryMilliseconds);
            break;
        }
    }
    m_stepping = false;
}

void CScriptRunner::OnFrameClosed(const CShutdownReport& report)
{
    // The observer and the frame pointer are dropped, so no later command or routed call touches
    // the closed window.
    if (m_context.frame != nullptr)
        m_context.frame->GetCore().GetRouter().SetObserver(nullptr);
    m_context.frame = nullptr;
    m_probeTimer.Stop();
    // The shutdown report is written only when the script has named an output in closeReport.
    if (m_context.closeReport.empty())
        return;
    CJsonWriter json;
    json.BeginObject()
        .Key("treeFileWritten")
        .Bool(report.treeFileWritten)
        .Key("refreshEnded")
        .Bool(report.refreshEnded)
        .Key("feedJobsEnded")
        .Bool(report.feedJobsEnded)
        .Key("downloadThreadEnded")
        .Bool(report.downloadThreadEnded)
        .Key("directoryThreadEnded")
        .Bool(report.directoryThreadEnded)
        .Key("downloadWorkersEnded")
        .Bool(report.downloadWorkersEnded)
        .Key("pageFetchesEnded")
        .Bool(report.pageFetchesEnded)
        .Key("versionCheckEnded")
        .Bool(report.versionCheckEnded)
        .Key("allEnded")
        .Bool(report.AllEnded())
        .EndObject();
    WriteScriptOutput(m_context.closeReport, json.GetText());
}

void CScriptRunner::StartProbe()
{
    // A fresh probe drops any samples from an earlier run.
    m_context.probe = CLatencyProbe();
    m_context.probe.running = true;
    m_context.probe.last = std::chrono::steady_clock::now();
    m_probeTimer.StartOnce(static_cast<int>(CLatencyProbe::kPeriod.count()));
}

void CScriptRunner::StopProbe()
{
    m_context.probe.running = false;
    m_probeTimer.Stop();
}

void CScriptRunner::OnLatencyTick()
{
    CLatencyProbe& probe = m_context.probe;
    const auto now = std::chrono::steady_clock::now();
    if (probe.running)
    {
        // Lateness is the time since the last tick beyond kPeriod: with kPeriod at P ms, a tick
        // P+4 ms after the previous one records 4, and an early tick records 0.
        const double late =
            std::chrono::duration<double, std::milli>(now - probe.last - CLatencyProbe::kPeriod).count();
        probe.lateMilliseconds.push_back(std::max(0.0, late));
    }
    probe.last = now;
    // The timer is re-armed one shot at a time, so each gap is measured from the previous tick's
    // handling rather than from a fixed schedule.
    if (probe.running)
        m_probeTimer.StartOnce(static_cast<int>(CLatencyProbe::kPeriod.count()));
}
