#pragma once

// The taskbar notifier's pop-up: a borderless window that never takes the focus, painted with its
// skin and the text, shaped by the skin's transparent colour when it has one, and moved by the
// notifier's animation on the event loop's timers.

#include "ui/core/shell/CTaskbarNotifier.h"
#include "ui/core/shell/ITaskbarNotifierPort.h"
#include "ui/wx/common/CWxTimerDriver.h"

#include <wx/bitmap.h>
#include <wx/frame.h>

class IFrameMessagePort;

class CTaskbarNotifierWindow final : public wxFrame, public ITaskbarNotifierPort
{
public:
    // The main frame's skin (resource 179) in the program's images.
    static constexpr const char* kFrameSkin = "notifier179.svg";

    // `frame` receives the restore request of a click.
    CTaskbarNotifierWindow(wxWindow* parent, IFrameMessagePort* frame);
    ~CTaskbarNotifierWindow() override;

    CTaskbarNotifier& GetNotifier() { return m_notifier; }

    // The skin from a picture file (PNG, BMP or SVG); its size becomes the window's. With a
    // transparent colour (each part 0 to 255) the window takes the skin's shape without it.
    // False when the file cannot be read.
    bool SetSkin(const wxString& file, int red = -1, int green = -1, int blue = -1);
    // As the main frame has it: its skin (from the program's resources folder), rectangular; Arial
    // 9 points, black, and blue and underlined under the mouse; the text between the skin's header
    // and footer.
    bool ConfigureForFrame(const wxString& resourcesFolder);

    const wxBitmap& GetSkin() const { return m_skin; }

    // ITaskbarNotifierPort
    CNotifierRect GetWorkArea() const override;
    CNotifierRect GetScreenArea() const override;
    void ShowWindow() override;
    void HideWindow() override;
    void MoveWindow(int x, int y, int width, int height) override;
    void Redraw() override;
    void StartTimer(unsigned id, int milliseconds) override;
    void StopTimer(unsigned id) override;

private:
    void OnPaint(wxPaintEvent& event);

    CTaskbarNotifier m_notifier;
    CWxTimerDriver m_timers;
    wxBitmap m_skin;
};
