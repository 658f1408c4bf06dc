#include "ui/wx/opml/OPMLExport.h"

#include "ui/wx/common/WxText.h"
#include "ui/wx/opml/OpmlDialogPorts.h"

#include <wx/choice.h>
#include <wx/xrc/xmlres.h>

OPMLExport::OPMLExport(const std::vector<CUtf8String>& labels, const CUtf8String& caption, wxWindow* parent)
    : OPMLExport("dialog172", labels, caption, parent)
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
    if (!LoadOpmlDialog(dialog, m_parent, m_resource))
        return wxID_CANCEL;
    auto* lists = XRCCTRL(dialog, "ID1020", wxChoice);
    if (lists == nullptr)
        return wxID_CANCEL;
    if (!m_caption.IsEmpty())
        dialog.SetTitle(ToWx(m_caption));
    for (const CUtf8String& label : m_labels)
        lists->Append(ToWx(label));
    if (!m_labels.empty())
        lists->SetSelection(0);
    dialog.Fit();
    const int result = dialog.ShowModal();
    if (result == wxID_OK)
        m_selected = lists->GetSelection();
    return result;
}
