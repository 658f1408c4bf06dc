#include "ui/core/opml/OpmlExport.h"

#include "feeds/CFeedStore.h"
#include "foundation/files/CDiskFile.h"
#include "foundation/xml/CXmlDocument.h"
#include "foundation/xml/XmlWriting.h"
#include "settings/StringTable.h"
#include "ui/core/common/IFileDialogPort.h"
#include "ui/core/frame/SubscriptionTree.h"

#include <list>

namespace
{

using xercesc::DOMDocument;
using xercesc::DOMElement;

DOMElement* FolderOutline(DOMDocument* document, const CUtf8String& caption)
{
    DOMElement* outline = document->createElement(u"outline");
    SetTextAttribute(outline, u"text", caption);
    return outline;
}

// One feed outline per feed of the list database, in the store's order.
void AppendFeedOutlines(DOMDocument* document, DOMElement* parent, const CUtf8String& listFile)
{
    CFeedStore store;
    store.SetDatabaseFile(listFile);
    std::list<CUtf8String> feeds;
    store.ListFeeds(feeds);
    for (const CUtf8String& feed : feeds)
    {
        if (!store.LoadChannel(feed, listFile))
            continue;
        const CFeedChannel& channel = store.GetChannel();
        DOMElement* outline = document->createElement(u"outline");
        SetTextAttribute(outline, u"type", "rss");
        SetTextAttribute(outline, u"text", channel.title);
        SetTextAttribute(outline, u"title", channel.title);
        if (!channel.description.IsEmpty())
            SetTextAttribute(outline, u"description", channel.description);
        SetTextAttribute(outline, u"xmlUrl", feed);
        if (!channel.imageLink.IsEmpty())
            SetTextAttribute(outline, u"htmlUrl", channel.imageLink);
        parent->appendChild(outline);
    }
}

// A new "opml" document with its "head" and "title"; the "body" element goes to `body`.
bool NewOpml(CXmlDocument& document, const CUtf8String& title, DOMElement*& body)
{
    DOMDocument* dom = document.GetDocument();
    if (dom == nullptr)
        return false;
    DOMElement* head = dom->createElement(u"head");
    AppendTextElement(dom, head, u"title", title);
    document.GetDocumentElement()->appendChild(head);
    body = dom->createElement(u"body");
    document.GetDocumentElement()->appendChild(body);
    return true;
}

} // namespace

bool AppendTreeOutlines(DOMDocument* document, DOMElement* parent, const ITreePort& tree, TreeItem item)
{
    const CTreeItemData* data = tree.GetItemData(item);
    if (document == nullptr || parent == nullptr || data == nullptr)
        return false;
    DOMElement* outline = nullptr;
    switch (data->GetKind())
    {
    case TreeNodeList:
        outline = FolderOutline(document, tree.GetItemText(item));
        AppendFeedOutlines(document, outline, GetListDatabaseName(*data));
        break;
    case TreeNodeChannel:
    case TreeNodeFolder:
        outline = FolderOutline(document, tree.GetItemText(item));
        break;
    default:
        return true;
    }
    for (TreeItem child = tree.GetChildItem(item); child != kNoTreeItem;
         child = tree.GetNextSiblingItem(child))
        AppendTreeOutlines(document, outline, tree, child);
    parent->appendChild(outline);
    return true;
}

bool SaveTreeAsOpml(const ITreePort& tree, TreeItem item, const char* path)
{
    CXmlDocument document("opml");
    DOMElement* body = nullptr;
    if (!NewOpml(document, kTreeOpmlTitle, body))
        return false;
    if (item != kNoTreeItem)
        AppendTreeOutlines(document.GetDocument(), body, tree, item);
    else
    {
        for (TreeItem top = tree.GetRootItem(); top != kNoTreeItem; top = tree.GetNextSiblingItem(top))
            AppendTreeOutlines(document.GetDocument(), body, tree, top);
    }
    return document.SaveFile(path);
}

bool WriteListOpml(const CUtf8String& listFile, const CUtf8String& caption, const char* path)
{
    CXmlDocument document("opml");
    DOMElement* body = nullptr;
    if (!NewOpml(document, caption, body))
        return false;
    AppendFeedOutlines(document.GetDocument(), body, listFile);
    return document.SaveFile(path);
}

bool ExportListOpml(IFileDialogPort& dialog, const CUtf8String& listFile, const CUtf8String& caption)
{
    FileDialogRequest request;
    request.open = false;
    request.defaultExtension = "opml";
    // The caption is a name, never a path.
    CUtf8String name(caption);
    CDiskFile::MakeSafeFileName(name.GetBuffer());
    request.fileName = CUtf8String(name.GetString());
    request.flags = kOfnOverwritePrompt | kOfnHideReadOnly;
    request.filter = FileFilterWithAllFiles(kIdsFilterOutlineFiles, "*.opml; *xml");
    CUtf8String path;
    if (dialog.DoModal(request, path) != kFileDialogOk || path.IsEmpty())
        return false;
    return WriteListOpml(listFile, caption, path.GetString());
}
