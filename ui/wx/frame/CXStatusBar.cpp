/*
 * Builds the status bar's fields: a stretching first field, three fixed-width key indicators and a
 * field that holds a state picture. The state images are loaded once and scaled to a square.
 * SetStateImage swaps the picture when m_state accepts the index, and a click on it while image 0
 * is shown posts the look-for-feeds command to the parent. UpdateIndicators, run from the frame's
 * idle handler, rewrites an indicator only when its key state changed.
 */
#include "ui/wx/frame/CXStatusBar.h"

#include "settings/StringTable.h"
#include "ui/core/frame/FrameCommandIds.h"
#include "ui/wx/common/CommandIds.h"
#include "ui/wx/common/ProgramResources.h"
#include "ui/wx/common/WxText.h"

#include <wx/image.h>
#include <wx/utils.h>

namespace
{

constexpr int kIndicatorWidth = 44;
// The field's frame takes two pixels on each side of the image.
constexpr int kStateFieldWidth = CXStatusBar::kStateImageSize + 4;
// These labels are kept in step with kIndicatorKeys: entry n labels field n + 1 while key n reads
// as on.
const char* const kIndicators[] = {"CAP", "NUM", "SCRL"};
const wxKeyCode kIndicatorKeys[] = {WXK_CAPITAL, WXK_NUMLOCK, WXK_SCROLL};

} // namespace

CXStatusBar::CXStatusBar(wxWindow* parent) : wxStatusBar(parent, wxID_ANY)
{
    // The -1 makes the first field take whatever width the fixed fields leave.
    const int widths[kPaneCount] = {-1, kIndicatorWidth, kIndicatorWidth, kIndicatorWidth, kStateFieldWidth};
    SetFieldsCount(kPaneCount, widths);
    for (int n = 0; n < CStateImage::kCount; ++n)
    {
        wxBitmap image = LoadStripImage("state", n);
        // An image that fails to load is still pushed unscaled, so m_images keeps one entry for
        // each index from 0 to kCount - 1.
        if (image.IsOk())
            image = wxBitmap(
                image.ConvertToImage().Scale(kStateImageSize, kStateImageSize, wxIMAGE_QUALITY_HIGH));
        m_images.push_back(image);
    }
    m_picture = new wxStaticBitmap(this, wxID_ANY, m_images[static_cast<std::size_t>(m_state.Get())]);
    m_picture->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent&) { OnStateClicked(); });
    // The picture may have no window of its own to take the click: the bar hands on one in its pane.
    Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& event) {
        wxRect field;
        // The click counts only inside the state field's rectangle. The event is skipped either
        // way, so other handlers still see it.
        if (GetFieldRect(kStatePane, field) && field.Contains(event.GetPosition()))
            OnStateClicked();
        event.Skip();
    });
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        // Field rectangles change with the bar's width, so the picture is centred again on every
        // resize.
        PlaceStateImage();
        event.Skip();
    });
    SetPaneText(kMessagePane, LoadResourceString(kIdsIdleMessage));
    PlaceStateImage();
}

void CXStatusBar::PlaceStateImage()
{
    wxRect field;
    if (!GetFieldRect(kStatePane, field))
        return;
    // This centres the picture in its field. For example, with a field 24 wide at x 300 and an
    // image size of 16, x is 300 + (24 - 16) / 2 = 304.
    m_picture->SetSize(field.x + (field.width - kStateImageSize) / 2,
                       field.y + (field.height - kStateImageSize) / 2, kStateImageSize, kStateImageSize);
}

void CXStatusBar::OnStateClicked()
{
    // Image 0: the page shown announces feeds.
    if (m_state.Get() != 0 || GetParent() == nullptr)
        return;
    wxCommandEvent command(wxEVT_MENU, ToWxId(FrameCommandIds::kLookForFeeds));
    // The command is posted rather than handled at once, so it runs after this click handler
    // returns.
    wxPostEvent(GetParent(), command);
}

void CXStatusBar::SetPaneText(int pane, const CUtf8String& text)
{
    // The state field shows the picture, so text for it is ignored, as is text for an out-of-range
    // pane.
    if (pane >= 0 && pane < kPaneCount && pane != kStatePane)
        SetStatusText(ToWx(text), pane);
}

CUtf8String CXStatusBar::GetPaneText(int pane) const
{
    return pane >= 0 && pane < kPaneCount ? ToUtf8(GetStatusText(pane)) : CUtf8String();
}

void CXStatusBar::SetStateImage(int index)
{
    // An index that m_state refuses leaves both the state and the picture unchanged.
    if (!m_state.Set(index))
        return;
    m_picture->SetBitmap(m_images[static_cast<std::size_t>(index)]);
    m_picture->Refresh();
}

void CXStatusBar::UpdateIndicators()
{
    for (int n = 0; n < 3; ++n)
    {
        const wxString text = wxGetKeyState(kIndicatorKeys[n]) ? wxString(kIndicators[n]) : wxString();
        // Writing only on a change keeps the bar from being redrawn on every idle event.
        if (GetStatusText(n + 1) != text)
            SetStatusText(text, n + 1);
    }
}
