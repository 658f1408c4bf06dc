#include "ui/wx/opml/OpmlDialogPorts.h"

#include "ui/core/directory/IDirectoryDialogPort.h"
#include "ui/core/opml/IOpmlDialogPort.h"
#include "ui/core/search/ISearchDialogPort.h"
#include "ui/wx/directory/CFeedBrowserDlg.h"
#include "ui/wx/opml/OPMLExport.h"
#include "ui/wx/opml/OPMLImport.h"
#include "ui/wx/search/CFeedSearchDlg.h"

#include <wx/app.h>

namespace
{

wxWindow* TopWindow()
{
    return wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr;
}

class COpmlDialogs final : public IOpmlDialogPort
{
public:
    bool ImportFile(const std::vector<CUtf8String>& labels, const CUtf8String& path,
                    std::vector<CUtf8String>& feeds, int& list) override
    {
        OPMLImport dialog(labels, path, TopWindow());
        if (dialog.DoModal() != wxID_OK)
            return false;
        feeds = dialog.GetResult();
        list = dialog.GetTargetList();
        return true;
    }

    int ChooseList(const std::vector<CUtf8String>& labels, const CUtf8String& caption) override
    {
        OPMLExport dialog(labels, caption, TopWindow());
        return dialog.DoModal() == wxID_OK ? dialog.GetSelectedList() : -1;
    }
};

class CSearchDialog final : public ISearchDialogPort
{
public:
    bool Run(const std::vector<CUtf8String>& labels, CItemQuery& query, int& list) override
    {
        CFeedSearchDlg dialog(labels, TopWindow());
        if (dialog.DoModal() != wxID_OK)
            return false;
        query = dialog.GetQuery();
        list = dialog.GetListIndex();
        return true;
    }
};

class CDirectoryDialog final : public IDirectoryDialogPort
{
public:
    void Run(CFrameMessageRouter& frame) override
    {
        CFeedBrowserDlg dialog(frame, TopWindow());
        dialog.DoModal();
    }
};

} // namespace

void InstallOpmlDialogPorts()
{
    static COpmlDialogs opml;
    static CSearchDialog search;
    static CDirectoryDialog directory;
    SetOpmlDialogPort(&opml);
    SetSearchDialogPort(&search);
    SetDirectoryDialogPort(&directory);
}
