/*
 * Stands in for message boxes and file dialogs by consuming queued answers and recording each
 * call. Keeps the commands in a map keyed by their words and resolves a line's verb and first
 * arguments to the longest registered key. Also holds helpers the command groups share: output
 * files renamed into place, screenshots saved only once two captures match, named-control lookup,
 * synthetic button clicks and the innermost modal dialog.
 */
#include "ui/wx/testhook/ScriptCommands.h"

#include "ui/core/common/MessageBoxStyles.h"
#include "ui/wx/common/WxText.h"
#include "ui/wx/testhook/ScreenCapture.h"
#include "ui/wx/testhook/ScriptControls.h"

#include <wx/button.h>
#include <wx/dialog.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

int CScriptPrompts::Show(const char* text, const char*, unsigned style)
{
    // Queued answers are used first, in order. With none left, a Yes/No style gets No and every
    // other style gets OK.
    int answer = kMessageBoxResultOk;
    if (!m_answers.empty())
    {
        answer = m_answers.front();
        m_answers.pop_front();
    }
    else if ((style & kMessageBoxButtonMask) == kMessageBoxYesNo)
    {
        answer = kMessageBoxResultNo;
    }
    // A null text is recorded as an empty string, so GetShown never holds a null.
    m_shown.push_back(Prompt{text != nullptr ? text : "", style, answer});
    return answer;
}

int CScriptFileDialogs::DoModal(const FileDialogRequest& request, CUtf8String& path)
{
    std::string answer;
    if (!m_answers.empty())
    {
        answer = std::move(m_answers.front());
        m_answers.pop_front();
    }
    m_shown.push_back(Dialog{request, answer});
    path = CUtf8String(answer.c_str());
    // An empty answer means Cancel, whether it was queued empty or nothing was queued. The path is
    // still set to the empty string.
    return answer.empty() ? kFileDialogCancel : kFileDialogOk;
}

void CScriptCommands::Register(const std::string& words, Command command)
{
    // Registering the same words again replaces the earlier command, so among the groups the later
    // registration wins.
    m_commands[words] = std::move(command);
}

const CScriptCommands::Command* CScriptCommands::Find(const std::string& verb, const Arguments& arguments,
                                                      std::size_t& used) const
{
    // "verb window control", then "verb window".
    for (std::size_t words = std::min<std::size_t>(2, arguments.size()); words > 0; --words)
    {
        // For "select frame tree x" the arguments are {frame, tree, x}. "select frame tree" is
        // tried first, then "select frame". On a hit, used tells the caller how many leading
        // arguments to drop. With no arguments the loop never runs and null is returned.
        std::string key = verb;
        for (std::size_t n = 0; n < words; ++n)
            key += " " + arguments[n];
        const auto found = m_commands.find(key);
        if (found != m_commands.end())
        {
            used = words;
            return &found->second;
        }
    }
    return nullptr;
}

std::vector<std::string> CScriptCommands::GetWords() const
{
    std::vector<std::string> words;
    // The map's keys come out sorted lexicographically, not in the order they were registered.
    for (const auto& [key, command] : m_commands)
        words.push_back(key);
    return words;
}

void RegisterScriptCommands(CScriptCommands& commands)
{
    RegisterFrameScriptCommands(commands);
    RegisterStateScriptCommands(commands);
    RegisterTreeScriptCommands(commands);
    RegisterItemScriptCommands(commands);
    RegisterDirectoryScriptCommands(commands);
    RegisterDialogScriptCommands(commands);
    RegisterPreferencesScriptCommands(commands);
    RegisterDownloadScriptCommands(commands);
    RegisterTrayScriptCommands(commands);
}

bool WriteScriptOutput(const std::string& path, const std::string& text)
{
    // The text goes to "<path>.partial" first. A failed write returns false before the rename, so
    // the target path keeps its earlier content.
    const std::string temporary = path + ".partial";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(text.data(), static_cast<std::streamsize>(text.size()));
        if (!file.good())
            return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

CScriptResult WriteScriptFile(const std::vector<std::string>& arguments, const std::string& text)
{
    // The first argument is the output path; any further arguments are ignored.
    if (arguments.empty())
        return CScriptResult::Fail("no file");
    return WriteScriptOutput(arguments[0], text) ? CScriptResult::Done()
                                                 : CScriptResult::Fail("cannot write " + arguments[0]);
}

CScriptResult SaveSettledShot(CScriptContext& context, const wxRect& rect, const std::string& path)
{
    const wxImage image = CaptureScreen(rect);
    if (!image.IsOk())
        return CScriptResult::Fail("the screen cannot be read");
    // The raw RGB bytes, width × height × 3, are compared with the previous capture. The first
    // call stores them and returns Wait. A later call with identical bytes clears lastCapture, so
    // the next shot starts afresh, and then saves.
    const std::string capture(reinterpret_cast<const char*>(image.GetData()),
                              static_cast<std::size_t>(image.GetWidth()) * image.GetHeight() * 3);
    if (capture != context.lastCapture)
    {
        context.lastCapture = capture;
        return CScriptResult::Wait();
    }
    context.lastCapture.clear();
    const std::string partial = path + ".partial.png";
    if (!image.SaveFile(ToWx(partial), wxBITMAP_TYPE_PNG) || std::rename(partial.c_str(), path.c_str()) != 0)
        return CScriptResult::Fail("cannot write " + path);
    return CScriptResult::Done();
}

wxWindow* ArgumentControl(wxWindow& window, const std::vector<std::string>& arguments, CScriptResult& failure)
{
    if (arguments.empty())
    {
        failure = CScriptResult::Fail("no control");
        return nullptr;
    }
    // failure is set only when the control is missing. A found control leaves it untouched, so
    // callers test the returned pointer.
    wxWindow* control = FindScriptControl(window, arguments[0]);
    if (control == nullptr)
        failure = CScriptResult::Fail("the window has no control " + arguments[0]);
    return control;
}

CScriptResult ClickButton(wxWindow* control, const std::string& name)
{
    // A hidden button is refused just like a control that is no button at all.
    auto* button = dynamic_cast<wxButton*>(control);
    if (button == nullptr || !button->IsShown())
        return CScriptResult::Fail(name + " is no button");
    if (!button->IsEnabled())
        return CScriptResult::Fail(name + " is disabled");
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    // The event runs through the button's handlers synchronously, as a real click would.
    // DoneThenYield lets a dialog this click ended leave its loop before the next step.
    button->ProcessWindowEvent(click);
    return CScriptResult::DoneThenYield();
}

wxDialog* FindModalDialog()
{
    // The innermost one: a modal run can only end from the inside out.
    for (auto node = wxTopLevelWindows.GetLast(); node != nullptr; node = node->GetPrevious())
    {
        // The walk starts from the last top-level window. The first modal dialog met is therefore
        // the innermost one.
        auto* dialog = dynamic_cast<wxDialog*>(node->GetData());
        if (dialog != nullptr && dialog->IsModal())
            return dialog;
    }
    return nullptr;
}
