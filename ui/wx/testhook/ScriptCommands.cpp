#include "ui/wx/testhook/ScriptCommands.h"

#include "ui/core/common/MessageBoxStyles.h"
#include "ui/wx/common/WxText.h"
#include "ui/wx/testhook/ScreenCapture.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

#include <cstdio>
#include <fstream>

int CScriptPrompts::Show(const char* text, const char*, unsigned style)
{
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
    return answer.empty() ? kFileDialogCancel : kFileDialogOk;
}

void CScriptCommands::Register(const std::string& name, Command command)
{
    m_commands[name] = std::move(command);
}

const CScriptCommands::Command* CScriptCommands::Find(const std::string& name) const
{
    const auto found = m_commands.find(name);
    return found == m_commands.end() ? nullptr : &found->second;
}

void RegisterScriptCommands(CScriptCommands& commands)
{
    RegisterFrameScriptCommands(commands);
    RegisterStateScriptCommands(commands);
    RegisterPreferencesScriptCommands(commands);
    RegisterDirectoryScriptCommands(commands);
    RegisterTreeScriptCommands(commands);
    RegisterItemScriptCommands(commands);
    RegisterTrayScriptCommands(commands);
    RegisterOpmlScriptCommands(commands);
    RegisterDownloadScriptCommands(commands);
    RegisterSubscriptionScriptCommands(commands);
}

bool WriteScriptOutput(const std::string& path, const std::string& text)
{
    const std::string temporary = path + ".partial";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(text.data(), static_cast<std::streamsize>(text.size()));
        if (!file.good())
            return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

CScriptResult SaveSettledShot(CScriptContext& context, const wxRect& rect, const std::string& path)
{
    const wxImage image = CaptureScreen(rect);
    if (!image.IsOk())
        return CScriptResult::Fail("the screen cannot be read");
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

CScriptResult SetDialogControl(wxWindow* control, const std::string& value)
{
    const wxString text = ToWx(value);
    if (auto* combo = dynamic_cast<wxComboBox*>(control))
        combo->SetValue(text);
    else if (auto* edit = dynamic_cast<wxTextCtrl*>(control))
        edit->SetValue(text);
    else if (auto* check = dynamic_cast<wxCheckBox*>(control))
        check->SetValue(value == "1");
    else if (auto* date = dynamic_cast<wxDatePickerCtrl*>(control))
    {
        wxDateTime day;
        if (!day.ParseISODate(text))
            return CScriptResult::Fail("not a date: " + value);
        date->SetValue(day);
    }
    else if (auto* choice = dynamic_cast<wxChoice*>(control))
    {
        if (!choice->SetStringSelection(text))
            return CScriptResult::Fail("no choice " + value);
    }
    else
        return CScriptResult::Fail("the control takes no value");
    return CScriptResult::Done();
}

wxDialog* FindModalDialog()
{
    // The innermost one: a modal run can only end from the inside out.
    for (auto node = wxTopLevelWindows.GetLast(); node != nullptr; node = node->GetPrevious())
    {
        auto* dialog = dynamic_cast<wxDialog*>(node->GetData());
        if (dialog != nullptr && dialog->IsModal())
            return dialog;
    }
    return nullptr;
}
