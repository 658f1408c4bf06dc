/*
 * Runs the list-choosing dialog: a choice filled with the given labels in order, the first
 * selected, and a plain OK with no check. After OK, m_selected holds the choice's index, which is
 * also the label's index in the caller's vector.
 */
#include "ui/wx/subscriptions/OPMLSubscribe.h"

#include "ui/wx/common/WxText.h"
#include "ui/wx/subscriptions/SubscriptionDialogSupport.h"

#include <wx/choice.h>

OPMLSubscribe::OPMLSubscribe(const std::vector<CUtf8String>& lists, wxWindow* parent,
                             const CUtf8String& caption)
    : m_parent(parent), m_lists(lists), m_caption(caption)
{
}

int OPMLSubscribe::DoModal()
{
    wxDialog dialog;
    CDialogResource resource(kSubscriptionResources, kResource, dialog, m_parent);
    auto* list = resource.Find<wxChoice>(kList);
    if (resource.HasFailed())
        return CDialogResource::kDialogFailed;
    // An empty caption keeps the title from the resource.
    if (!m_caption.IsEmpty())
        dialog.SetTitle(ToWx(m_caption));
    for (const CUtf8String& label : m_lists)
        list->Append(ToWx(label));
    if (!m_lists.empty())
        list->SetSelection(0);
    dialog.Fit();
    const int result = dialog.ShowModal();
    // Read only on OK; otherwise m_selected keeps its earlier value, -1 on a first run.
    if (result == wxID_OK)
        m_selected = list->GetSelection();
    return result;
}
