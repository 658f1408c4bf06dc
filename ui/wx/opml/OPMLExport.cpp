/*
 * Runs the list chooser: it loads the dialog from "opml.xrc", fills the choice control with the
 * labels, preselects the first, and on OK keeps the chosen index for GetSelectedList. The
 * protected constructor lets the same code run under another resource name.
 */
#include "ui/wx/opml/OPMLExport.h"
#include "ui/wx/common/CDialogResource.h"

#include "ui/wx/common/WxText.h"

#include <wx/choice.h>
#include <wx/dialog.h>

OPMLExport::OPMLExport(const std::vector<CUtf8String>& labels, const CUtf8String& caption, wxWindow* parent)
    : OPMLExport(kResource, labels, caption, parent)
{
}

OPMLExport::OPMLExport(const char* resource, const std::vector<CUtf8String>& labels,
                       const CUtf8String& caption, wxWindow* parent)
    : m_resource(resource), m_labels(labels), m_caption(caption), m_parent(parent)
{
}

int OPMLExport::DoModal()
{
    wxDialog dialog;
    CDialogResource resource("opml.xrc", m_resource, dialog, m_parent);
    auto* lists = resource.Find<wxChoice>(kList);
    if (resource.HasFailed())
        return CDialogResource::kDialogFailed;
    if (!m_caption.IsEmpty())
        dialog.SetTitle(ToWx(m_caption));
    for (const CUtf8String& label : m_labels)
        lists->Append(ToWx(label));
    if (!m_labels.empty())
        lists->SetSelection(0);
    dialog.Fit();
    const int result = dialog.ShowModal();
    // GetSelection gives -1 when nothing is chosen, as happens with no labels.
    if (result == wxID_OK)
        m_selected = lists->GetSelection();
    return result;
}
