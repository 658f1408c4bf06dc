#include "ui/core/frame/CTreeFile.h"
#include "ui/core/frame/TreeLabels.h"

#include "foundation/files/CDiskFile.h"
#include "foundation/xml/CXmlDocument.h"
#include "foundation/xml/CXmlString.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>

#include <cstdio>
#include <memory>

namespace
{

using xercesc::DOMElement;
using xercesc::DOMNode;

CUtf8String Attribute(const DOMElement* element, const char16_t* name)
{
    const CXmlString value(element->getAttribute(name));
    return CUtf8String(value.GetUtf8());
}

bool IsExpandStatus(const DOMElement* element)
{
    return Attribute(element, u"status").EqualsNoCase("expand");
}

bool NameIs(const DOMElement* element, const char16_t* name)
{
    return std::u16string_view(element->getTagName()) == name;
}

TreeItem Insert(ITreePort& tree, TreeItem parent, const CUtf8String& label, int image, int selectedImage,
                const CUtf8String& text, TreeNodeKind kind)
{
    if (label.IsEmpty())
        return kNoTreeItem;
    return tree.InsertItem(parent, kNoTreeItem, label, image, selectedImage,
                           std::make_unique<CTreeItemData>(text, kind));
}

// The element for one node (kinds 0 to 3), or null for the nodes the file does not hold.
DOMElement* WriteNode(xercesc::DOMDocument* document, const ITreePort& tree, TreeItem item)
{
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
    default:
        return nullptr;
    }
    DOMElement* element = document->createElement(name);
    // A watch's label carries its unread count, which is shown, not part of its name.
    const CUtf8String nodeName =
        data->GetKind() == TreeNodeWatch ? BareFeedTitle(tree.GetItemText(item)) : tree.GetItemText(item);
    const CXmlString label(nodeName.GetString());
    element->setAttribute(u"name", label.GetUnicode());
    const CXmlString text(data->GetText().GetString());
    if (data->GetKind() == TreeNodeChannel)
        element->setAttribute(u"type", u"newsfeed");
    else if (data->GetKind() == TreeNodeWatch)
        element->setAttribute(u"value", text.GetUnicode());
    else if (data->GetKind() == TreeNodeList)
        element->setAttribute(u"url", text.GetUnicode());
    if (data->GetKind() != TreeNodeWatch && tree.IsExpanded(item))
        element->setAttribute(u"status", u"expand");
    return element;
}

// Every node's children are written (the directory collection before the first channel does not
// hide the nodes after it).
void WriteSiblings(xercesc::DOMDocument* document, DOMElement* parent, const ITreePort& tree, TreeItem first)
{
    for (TreeItem item = first; item != kNoTreeItem; item = tree.GetNextSiblingItem(item))
    {
        DOMElement* element = WriteNode(document, tree, item);
        if (element == nullptr)
            continue;
        parent->appendChild(element);
        WriteSiblings(document, element, tree, tree.GetChildItem(item));
    }
}

} // namespace

TreeFileLoad CTreeFile::Load(const char* path, ITreePort& tree, const ListFiller& fillList)
{
    if (!CDiskFile::IsFilePath(path))
        return TreeFileLoad::Missing;
    CXmlDocument document;
    // A document with errors is not read in part: half a tree would be written back at close.
    if (!document.LoadFile(path) || document.GetSawErrors() || document.GetDocumentElement() == nullptr)
    {
        CUtf8String kept(path);
        kept << kBadSuffix;
        std::rename(path, kept.GetString());
        return TreeFileLoad::Unreadable;
    }
    BuildTreeFromXml(document.GetDocumentElement(), kNoTreeItem, tree, fillList);
    return TreeFileLoad::Loaded;
}

void CTreeFile::BuildTreeFromXml(const DOMElement* element, TreeItem parent, ITreePort& tree,
                                 const ListFiller& fillList)
{
    TreeItem node = kNoTreeItem;
    bool expandAfterChildren = false;
    if (NameIs(element, u"channel"))
    {
        node = Insert(tree, kNoTreeItem, Attribute(element, u"name"), TreeImages::kChannel,
                      TreeImages::kChannel, CUtf8String(), TreeNodeChannel);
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
            if (IsExpandStatus(element) && fillList && fillList(tree, node))
                tree.Expand(node, TreeExpand::Expand);
            else if (!tree.ItemHasChildren(node))
                // Shows the expand button; the feeds are read when the list is first opened.
                tree.InsertItem(node, kNoTreeItem, CUtf8String(), TreeImages::kList, TreeImages::kList,
                                nullptr);
        }
    }

    const TreeItem childParent = node != kNoTreeItem ? node : parent;
    for (const DOMNode* child = element->getFirstChild(); child != nullptr; child = child->getNextSibling())
    {
        if (child->getNodeType() == DOMNode::ELEMENT_NODE)
            BuildTreeFromXml(static_cast<const DOMElement*>(child), childParent, tree, fillList);
    }
    if (node != kNoTreeItem && expandAfterChildren)
        tree.Expand(node, TreeExpand::Expand);
}

bool CTreeFile::Save(const char* path, const ITreePort& tree)
{
    CXmlDocument document("Quenlark");
    if (document.GetDocument() == nullptr)
        return false;
    WriteSiblings(document.GetDocument(), document.GetDocumentElement(), tree, tree.GetRootItem());
    return document.SaveFile(path);
}
