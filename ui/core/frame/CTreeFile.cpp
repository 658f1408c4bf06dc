/*
 * Reads and writes the subscription tree as XML through the ITreePort interface. Load rejects a
 * damaged file whole and sets it aside; otherwise it hands the root element to BuildTreeFromXml,
 * which walks the elements depth first and inserts channel, folder, keyword and newsfeed nodes.
 * Save walks the sibling chains recursively through WriteNode, which maps the four stored kinds to
 * element names and drops every other kind together with its subtree. BuildFallbackTree loads an
 * optional default tree, makes sure a top-level channel exists, and adds a list node for each list
 * database in a folder that no node names yet.
 */
#include "ui/core/frame/CTreeFile.h"
#include "ui/core/frame/TreeLabels.h"

#include "foundation/files/CDiskFile.h"
#include "foundation/files/DamagedFile.h"
#include "foundation/files/DirectoryWalk.h"
#include "foundation/xml/CXmlDocument.h"
#include "foundation/xml/CXmlString.h"
#include "foundation/xml/XmlWriting.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

using xercesc::DOMElement;
using xercesc::DOMNode;

// A missing attribute reads as an empty string, as DOM getAttribute returns for it, and Insert
// then skips an element with no name.
CUtf8String Attribute(const DOMElement* element, const char16_t* name)
{
    const CXmlString value(element->getAttribute(name));
    return CUtf8String(value.GetUtf8());
}

bool IsExpandStatus(const DOMElement* element)
{
    // Case-insensitive, so "Expand" or "EXPAND" also count as expanded.
    return Attribute(element, u"status").EqualsNoCase("expand");
}

bool NameIs(const DOMElement* element, const char16_t* name)
{
    // Exact, case-sensitive match on the tag name, so "Channel" is not read as a channel.
    return std::u16string_view(element->getTagName()) == name;
}

TreeItem Insert(ITreePort& tree, TreeItem parent, const CUtf8String& label, int image, int selectedImage,
                const CUtf8String& text, TreeNodeKind kind)
{
    // An empty label inserts nothing, and BuildTreeFromXml then reads the element's children into
    // the enclosing parent.
    if (label.IsEmpty())
        return kNoTreeItem;
    return tree.InsertItem(parent, kNoTreeItem, label, image, selectedImage,
                           std::make_unique<CTreeItemData>(text, kind));
}

// The element for one node (kinds 0 to 3), or null for the nodes the file does not hold.
DOMElement* WriteNode(xercesc::DOMDocument* document, const ITreePort& tree, TreeItem item)
{
    // Items without a record, such as the empty child that gives a list its expand button, are not
    // written.
    const CTreeItemData* data = tree.GetItemData(item);
    if (data == nullptr)
        return nullptr;
    const char16_t* name = nullptr;
    switch (data->GetKind())
    {
    case TreeNodeChannel:
        name = u"channel";
        break;
    case TreeNodeFolder:
        name = u"folder";
        break;
    case TreeNodeWatch:
        name = u"keyword";
        break;
    case TreeNodeList:
        name = u"newsfeed";
        break;
    // Feeds and directory nodes are left out here, and WriteSiblings then skips their children as
    // well.
    default:
        return nullptr;
    }
    DOMElement* element = document->createElement(name);
    // A watch's label carries its unread count, which is shown, not part of its name.
    const CUtf8String nodeName =
        data->GetKind() == TreeNodeWatch ? BareFeedTitle(tree.GetItemText(item)) : tree.GetItemText(item);
    SetTextAttribute(element, u"name", nodeName);
    if (data->GetKind() == TreeNodeChannel)
        element->setAttribute(u"type", u"newsfeed");
    else if (data->GetKind() == TreeNodeWatch)
        SetTextAttribute(element, u"value", data->GetText());
    else if (data->GetKind() == TreeNodeList)
        SetTextAttribute(element, u"url", data->GetText());
    // Watches never write a status, since BuildTreeFromXml reads none for keyword elements.
    if (data->GetKind() != TreeNodeWatch && tree.IsExpanded(item))
        element->setAttribute(u"status", u"expand");
    return element;
}

// Every node's children are written (the directory collection before the first channel does not
// hide the nodes after it).
void WriteSiblings(xercesc::DOMDocument* document, DOMElement* parent, const ITreePort& tree, TreeItem first)
{
    // Recursion depth follows the tree's depth, and each written node receives its children under
    // its own element.
    for (TreeItem item = first; item != kNoTreeItem; item = tree.GetNextSiblingItem(item))
    {
        DOMElement* element = WriteNode(document, tree, item);
        if (element == nullptr)
            continue;
        parent->appendChild(element);
        WriteSiblings(document, element, tree, tree.GetChildItem(item));
    }
}

constexpr const char* kListExtension = ".mdb";

// A list database by its name: "<name>.mdb", but not the temporary copy a compaction left behind.
bool IsListDatabaseName(const std::string& name)
{
    // "news.mdb" leaves stem "news" and counts; "temp12.mdb" leaves "temp12", all digits after
    // "temp", and is rejected; "temp.mdb" and "tempx.mdb" count; ".mdb" alone is too short.
    const std::size_t extension = std::strlen(kListExtension);
    if (name.size() <= extension || name.compare(name.size() - extension, extension, kListExtension) != 0)
        return false;
    const std::string stem = name.substr(0, name.size() - extension);
    return !(stem.rfind("temp", 0) == 0 && stem.size() > 4 &&
             stem.find_first_not_of("0123456789", 4) == std::string::npos);
}

// Whether a list node below `parent` (anywhere in the tree for kNoTreeItem) names the database.
bool ReachesList(const ITreePort& tree, TreeItem parent, const std::string& name)
{
    // Depth-first search over the whole subtree, comparing each list's text with the bare file
    // name exactly.
    for (TreeItem item = parent == kNoTreeItem ? tree.GetRootItem() : tree.GetChildItem(parent);
         item != kNoTreeItem; item = tree.GetNextSiblingItem(item))
    {
        const CTreeItemData* data = tree.GetItemData(item);
        if (data != nullptr && data->GetKind() == TreeNodeList && name == data->GetText().GetString())
            return true;
        if (ReachesList(tree, item, name))
            return true;
    }
    return false;
}

} // namespace

TreeFileLoad CTreeFile::Load(const char* path, ITreePort& tree, const ListFiller& fillList,
                             CUtf8String* keptAs, CUtf8String* reason)
{
    // Checked before parsing, so that an absent file is never set aside as damaged.
    if (!CDiskFile::IsFilePath(path))
        return TreeFileLoad::Missing;
    CXmlDocument document;
    // A document with errors is not read in part: half a tree would be written back at close.
    if (!document.LoadFile(path) || document.GetSawErrors() || document.GetDocumentElement() == nullptr)
    {
        // A generic message stands in when the parser gave no text; a failed rename appends its
        // own error after a semicolon.
        CUtf8String why = document.GetErrorText();
        if (why.IsEmpty())
            why = "the file could not be read";
        CUtf8String kept;
        CUtf8String error;
        if (!SetAsideDamagedFile(path, kept, &error))
            why << "; " << error;
        if (keptAs != nullptr)
            *keptAs = kept;
        if (reason != nullptr)
            *reason = why;
        return TreeFileLoad::Unreadable;
    }
    // Starting from kNoTreeItem puts folders, watches and lists outside any channel element at the
    // top level.
    BuildTreeFromXml(document.GetDocumentElement(), kNoTreeItem, tree, fillList);
    return TreeFileLoad::Loaded;
}

void CTreeFile::BuildTreeFromXml(const DOMElement* element, TreeItem parent, ITreePort& tree,
                                 const ListFiller& fillList)
{
    // node stays kNoTreeItem for unknown tags and for empty names, so the children then attach to
    // parent.
    TreeItem node = kNoTreeItem;
    bool expandAfterChildren = false;
    if (NameIs(element, u"channel"))
    {
        // Channels ignore parent and always go to the top level, even when nested inside another
        // element.
        node = Insert(tree, kNoTreeItem, Attribute(element, u"name"), TreeImages::kChannel,
                      TreeImages::kChannel, CUtf8String(), TreeNodeChannel);
        // A channel or folder is expanded only after the child loop, once its children are in
        // place.
        expandAfterChildren = IsExpandStatus(element);
    }
    else if (NameIs(element, u"folder"))
    {
        node = Insert(tree, parent, Attribute(element, u"name"), TreeImages::kFolder,
                      TreeImages::kFolderSelected, CUtf8String(), TreeNodeFolder);
        expandAfterChildren = IsExpandStatus(element);
    }
    else if (NameIs(element, u"keyword"))
    {
        // A file written before counts were kept out of names may carry one.
        node = Insert(tree, parent, BareFeedTitle(Attribute(element, u"name")), TreeImages::kWatch,
                      TreeImages::kWatch, Attribute(element, u"value"), TreeNodeWatch);
    }
    else if (NameIs(element, u"newsfeed"))
    {
        node = Insert(tree, parent, Attribute(element, u"name"), TreeImages::kList, TreeImages::kList,
                      Attribute(element, u"url"), TreeNodeList);
        if (node != kNoTreeItem)
        {
            // A list marked expanded is filled at once; if the filler is empty or returns false,
            // the list gets the empty child unless the filler already added children.
            if (IsExpandStatus(element) && fillList && fillList(tree, node))
                tree.Expand(node, TreeExpand::Expand);
            else if (!tree.ItemHasChildren(node))
                // Shows the expand button; the feeds are read when the list is first opened.
                tree.InsertItem(node, kNoTreeItem, CUtf8String(), TreeImages::kList, TreeImages::kList,
                                nullptr);
        }
    }

    // The children of a skipped element attach to the enclosing parent, so wrapper elements such
    // as the document root are transparent.
    const TreeItem childParent = node != kNoTreeItem ? node : parent;
    for (const DOMNode* child = element->getFirstChild(); child != nullptr; child = child->getNextSibling())
    {
        // Text, comment and other non-element nodes are ignored.
        if (child->getNodeType() == DOMNode::ELEMENT_NODE)
            BuildTreeFromXml(static_cast<const DOMElement*>(child), childParent, tree, fillList);
    }
    if (node != kNoTreeItem && expandAfterChildren)
        tree.Expand(node, TreeExpand::Expand);
}

bool CTreeFile::Save(const char* path, const ITreePort& tree, CUtf8String* why)
{
    // The root element's name matches none of the four node tags, so Load reads it as a
    // transparent wrapper.
    CXmlDocument document("Quenlark");
    bool saved = document.GetDocument() != nullptr;
    if (saved)
    {
        // Starts at the first top-level item, so every top-level node is written, including those
        // after skipped ones.
        WriteSiblings(document.GetDocument(), document.GetDocumentElement(), tree, tree.GetRootItem());
        saved = document.SaveFile(path);
    }
    // why receives the document's error text for either failure: the document was not created, or
    // the save failed.
    if (!saved && why != nullptr)
        *why = document.GetErrorText();
    return saved;
}

void CTreeFile::BuildFallbackTree(ITreePort& tree, const char* defaultTree, const char* listFolder,
                                  const ListFiller& fillList)
{
    // A null, empty or absent default path skips to the channel search; a damaged default file is
    // ignored, not set aside.
    if (defaultTree != nullptr && *defaultTree != '\0' && CDiskFile::IsFilePath(defaultTree))
    {
        CXmlDocument document;
        if (document.LoadFile(defaultTree) && !document.GetSawErrors() &&
            document.GetDocumentElement() != nullptr)
            BuildTreeFromXml(document.GetDocumentElement(), kNoTreeItem, tree, fillList);
    }
    TreeItem channel = kNoTreeItem;
    // Only top-level items are searched, and the loop stops at the first channel.
    for (TreeItem item = tree.GetRootItem(); item != kNoTreeItem && channel == kNoTreeItem;
         item = tree.GetNextSiblingItem(item))
    {
        const CTreeItemData* data = tree.GetItemData(item);
        if (data != nullptr && data->GetKind() == TreeNodeChannel)
            channel = item;
    }
    // The default tree gave no channel, so a single new one is made.
    if (channel == kNoTreeItem)
        channel = Insert(tree, kNoTreeItem, "Quenlark", TreeImages::kChannel, TreeImages::kChannel,
                         CUtf8String(), TreeNodeChannel);
    // InsertItem may still return no item, and without a channel no list nodes are added.
    if (channel == kNoTreeItem)
        return;

    std::vector<std::string> names;
    // A missing folder or a failed read leaves the name list empty, so no list nodes are added.
    if (listFolder == nullptr || !ReadDirectoryNames(listFolder, names))
        names.clear();
    for (const std::string& name : names)
    {
        // Skips names that are not list databases, entries that are not files, and databases some
        // list node already names.
        if (!IsListDatabaseName(name) || !CDiskFile(listFolder, name.c_str()).IsFile() ||
            ReachesList(tree, kNoTreeItem, name))
            continue;
        // The label drops the extension, so "news.mdb" becomes "news"; the node's text keeps the
        // full file name.
        const std::string label = name.substr(0, name.size() - std::strlen(kListExtension));
        const TreeItem list = Insert(tree, channel, label.c_str(), TreeImages::kList, TreeImages::kList,
                                     name.c_str(), TreeNodeList);
        // The same empty child that BuildTreeFromXml adds, so the new list can be expanded later.
        if (list != kNoTreeItem)
            tree.InsertItem(list, kNoTreeItem, CUtf8String(), TreeImages::kList, TreeImages::kList, nullptr);
    }
    // The channel is expanded even when no list was added.
    tree.Expand(channel, TreeExpand::Expand);
}
