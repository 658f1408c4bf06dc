/*
 * Implements the outline dialog port by running OPMLImport or OPMLExport modally over m_parent.
 * Results are copied into the out parameters only when the dialog ends with wxID_OK. On Cancel, or
 * when the dialog fails to load, the outputs stay untouched and the call returns false, or -1 for
 * ChooseList.
 */
#include "ui/wx/opml/CWxOpmlDialogs.h"

#include "ui/wx/opml/OPMLExport.h"
#include "ui/wx/opml/OPMLImport.h"

#include <wx/defs.h>

bool CWxOpmlDialogs::ImportFile(const std::vector<CUtf8String>& labels, const CUtf8String& path,
                                std::vector<CUtf8String>& feeds, std::vector<CUtf8String>& titles, int& list)
{
    OPMLImport dialog(labels, path, m_parent);
    if (dialog.DoModal() != wxID_OK)
        return false;
    feeds = dialog.GetResult();
    titles = dialog.GetResultTitles();
    list = dialog.GetTargetList();
    return true;
}

bool CWxOpmlDialogs::ChooseFoundFeeds(const std::vector<CUtf8String>& labels,
                                      const std::vector<CUtf8String>& titles,
                                      const std::vector<CUtf8String>& descriptions,
                                      const std::vector<CUtf8String>& links, std::vector<CUtf8String>& feeds,
                                      int& list)
{
    OPMLImport dialog(labels, titles, descriptions, links, m_parent);
    if (dialog.DoModal() != wxID_OK)
        return false;
    // Unlike ImportFile, this hands back only the links and not the titles.
    feeds = dialog.GetResult();
    list = dialog.GetTargetList();
    return true;
}

int CWxOpmlDialogs::ChooseList(const std::vector<CUtf8String>& labels, const CUtf8String& caption)
{
    OPMLExport dialog(labels, caption, m_parent);
    return dialog.DoModal() == wxID_OK ? dialog.GetSelectedList() : -1;
}
