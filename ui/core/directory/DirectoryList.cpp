/*
 * Reads and writes the directory list XML and builds tree items for its directories and their OPML
 * outlines. Documents come through DirectoryCache: FetchDirectoryDocument reports a failure as a
 * string id, and ReadDirectoryDocument shows it to the user. Tree items are marked by their data:
 * a directory carries its URL, a feed its feed URL, and a placeholder child has no data, which is
 * how a branch not yet read is recognised. ReloadDirectoryXml gathers the list, cache changes and
 * parsed documents without touching the tree, and ApplyDirectoryReload then rebuilds the top-level
 * directories from that result, keeping their expanded state.
 */
#include "ui/core/directory/DirectoryList.h"

#include "foundation/desktop/IMessageBoxPort.h"
#include "foundation/files/CDiskFile.h"
#include "foundation/xml/CXmlDocument.h"
#include "foundation/xml/CXmlString.h"
#include "foundation/xml/XmlWriting.h"
#include "settings/CConfig.h"
#include "settings/StringTable.h"
#include "ui/core/directory/DirectoryCache.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>

#include <functional>
#include <optional>
#include <set>

namespace
{

using xercesc::DOMElement;
using xercesc::DOMNode;

constexpr char kListFileName[] = "directory.xml";
constexpr char kSubscriptionFolder[] = "subscription";
constexpr char kCaptionPrefix[] = "Feeds Directory : ";

// How an expanded directory gets its outlines; false when it got none.
using DirectoryFill = std::function<bool(TreeItem directory, const CUtf8String& url)>;

CUtf8String Attribute(const DOMElement* element, const char16_t* name)
{
    // Converts the attribute's UTF-16 value to UTF-8; a missing attribute comes back empty.
    const CXmlString value(element->getAttribute(name));
    return CUtf8String(value.GetUtf8());
}

void ShowMessage(unsigned id, const CUtf8String& argument = CUtf8String())
{
    // An empty argument shows the plain string; anything else is formatted into it.
    const CUtf8String text = argument.IsEmpty() ? LoadResourceString(id) : FormatResourceString(id, argument);
    GetMessageBoxPort().Show(text.GetString(), "", kMessageBoxOk);
}

// A child that stands in for a branch not read yet: it gives the item its expand button.
void InsertPlaceholder(ITreePort& tree, TreeItem item)
{
    // The placeholder takes its parent's images and has no data, which is what
    // IsPlaceholderOrEmpty and Expanding test for.
    int image = 0;
    int selectedImage = 0;
    tree.GetItemImage(item, image, selectedImage);
    tree.InsertItem(item, kNoTreeItem, CUtf8String(), image, selectedImage, nullptr);
}

bool IsPlaceholderOrEmpty(const ITreePort& tree, TreeItem item)
{
    const TreeItem first = tree.GetChildItem(item);
    return first == kNoTreeItem || tree.GetItemData(first) == nullptr;
}

// An empty collection would lose its branch: it keeps one item that says how to fill it (and opens
// the directory browser).
void ShowEmptyCollectionHint(ITreePort& tree, TreeItem root)
{
    // The hint goes in only when the collection has no children at all.
    if (root == kNoTreeItem || tree.GetChildItem(root) != kNoTreeItem)
        return;
    tree.InsertItem(root, kNoTreeItem, LoadResourceString(kIdsDirectoryEmpty), TreeImages::kDirectoryRoot,
                    TreeImages::kDirectoryRoot,
                    std::make_unique<CTreeItemData>(CUtf8String(), TreeNodeDirectoryHint));
}

void DeleteChildren(ITreePort& tree, TreeItem item)
{
    // The first child is fetched again on each pass because the deleted child can no longer give
    // its next sibling.
    for (TreeItem child = tree.GetChildItem(item); child != kNoTreeItem; child = tree.GetChildItem(item))
        tree.DeleteItem(child);
}

// The directory items under `parent` (the top level for kNoTreeItem).
std::vector<TreeItem> DirectoryItems(const ITreePort& tree, TreeItem parent)
{
    std::vector<TreeItem> items;
    for (TreeItem item = parent == kNoTreeItem ? tree.GetRootItem() : tree.GetChildItem(parent);
         item != kNoTreeItem; item = tree.GetNextSiblingItem(item))
    {
        // Only directory items count, so the empty-collection hint and placeholders are skipped.
        if (GetItemKind(tree, item) == TreeNodeDirectory)
            items.push_back(item);
    }
    return items;
}

// Whether the directories under `parent` are the list's, each once, in its order.
bool ShowsDirectories(const ITreePort& tree, TreeItem parent, const std::vector<CDirectoryEntry>& entries)
{
    std::vector<std::string> listed;
    std::set<std::string> seen;
    for (const CDirectoryEntry& entry : entries)
    {
        // Repeated URLs keep their first place: a list A, B, A compares as A, B, so a tree showing
        // A then B matches and one showing B then A does not.
        if (seen.insert(entry.url.GetString()).second)
            listed.emplace_back(entry.url.GetString());
    }
    std::vector<std::string> shown;
    for (TreeItem item : DirectoryItems(tree, parent))
        shown.emplace_back(tree.GetItemData(item)->GetText().GetString());
    return shown == listed;
}

// A cache file's bytes ("" when there is none); nothing when it is there but too large to compare.
std::optional<std::string> CacheContents(const std::string& path)
{
    // 64 MiB (67,108,864 bytes). A missing file reads as "", so a file that is missing both before
    // and after counts as unchanged.
    constexpr std::size_t kLargestCompared = 64u << 20;
    std::string contents;
    if (path.empty() || !CDiskFile::IsFilePath(path.c_str()))
        return contents;
    if (!CDiskFile::ReadRegularFile(path.c_str(), kLargestCompared, contents))
        return std::nullopt;
    return contents;
}

bool HasDirectory(const ITreePort& tree, TreeItem parent, const CUtf8String& url)
{
    for (TreeItem item : DirectoryItems(tree, parent))
    {
        if (tree.GetItemData(item)->GetText().Equals(url))
            return true;
    }
    return false;
}

TreeItem InsertDirectory(ITreePort& tree, TreeItem parent, const CUtf8String& caption, const CUtf8String& url)
{
    return tree.InsertItem(parent, kNoTreeItem, caption, DirectoryImages::kDirectory,
                           DirectoryImages::kDirectory,
                           std::make_unique<CTreeItemData>(url, TreeNodeDirectory));
}

void InsertDirectories(CDirectoryNode& node, const std::vector<CDirectoryEntry>& entries,
                       const DirectoryFill& fill)
{
    ITreePort& tree = *node.GetTree();
    for (const CDirectoryEntry& entry : entries)
    {
        // A URL already under the parent is skipped, so loading the user's and the program's lists
        // together shows each directory once.
        if (HasDirectory(tree, node.GetParent(), entry.url))
            continue;
        const TreeItem item = InsertDirectory(tree, node.GetParent(), entry.name, entry.url);
        if (item == kNoTreeItem)
            continue;
        // A branch that could not be filled keeps its expand button, so that opening it tries again.
        if (entry.expand && fill(item, entry.url))
            tree.Expand(item, TreeExpand::Expand);
        else
            InsertPlaceholder(tree, item);
    }
}

// The feed address an outline stands for; empty for a folder.
CUtf8String OutlineUrl(const COpmlOutline& outline)
{
    CUtf8String url;
    // The type is compared without case; "link" takes the url attribute and "rss" the xmlUrl one.
    // Anything that is not a web URL becomes empty, so the outline shows as a folder.
    if (outline.type.EqualsNoCase("link"))
        url = outline.url;
    else if (outline.type.EqualsNoCase("rss"))
        url = outline.xmlUrl;
    return IsWebUrl(url) ? url : CUtf8String();
}

void InsertOutlines(ITreePort& tree, const std::vector<COpmlOutline>& outlines, TreeItem parent)
{
    for (const COpmlOutline& outline : outlines)
    {
        // The caption falls back from text to title to description.
        const CUtf8String& text = !outline.text.IsEmpty()    ? outline.text
                                  : !outline.title.IsEmpty() ? outline.title
                                                             : outline.description;
        if (text.IsEmpty())
        {
            // An outline with no caption adds no item of its own; its children go straight under
            // the current parent.
            InsertOutlines(tree, outline.children, parent);
            continue;
        }
        const CUtf8String url = OutlineUrl(outline);
        const bool feed = !url.IsEmpty();
        const TreeItem item = tree.InsertItem(
            parent, kNoTreeItem, text, feed ? DirectoryImages::kFeed : TreeImages::kFolder,
            feed ? DirectoryImages::kFeed : TreeImages::kFolderSelected,
            std::make_unique<CTreeItemData>(url, feed ? TreeNodeDirectoryFeed : TreeNodeDirectoryOutline));
        if (item == kNoTreeItem)
            continue;
        InsertOutlines(tree, outline.children, item);
        // Expanded once its outlines are in: an item without children cannot be.
        if (!feed)
            tree.Expand(item, TreeExpand::Expand);
    }
}

// A directory's document for the user waiting for it: through the cache, or `afresh`. Failures are
// reported with the URL; a document that is no usable outline is dropped from the cache, so that
// the next try fetches it again.
bool ReadDirectoryDocument(const CUtf8String& url, bool afresh, COpmlOutlineReader& reader)
{
    // Runs with no abort flag, so the caller waits until the fetch ends or times out.
    const unsigned failure = FetchDirectoryDocument(url, afresh, nullptr, reader);
    if (failure != 0)
        ShowMessage(failure, url);
    return failure == 0;
}

} // namespace

unsigned FetchDirectoryDocument(const CUtf8String& url, bool afresh, const std::atomic<bool>* abort,
                                COpmlOutlineReader& reader)
{
    CDirectoryFetch fetch;
    // Prompting is allowed because these fetches come from the user's actions.
    fetch.allowPrompt = true;
    fetch.abort = abort;
    // `afresh` downloads whatever the file's age; otherwise a fresh cache file is read without
    // going to the network.
    if (url.IsEmpty() || !(afresh ? DownloadDirectoryCache(url, fetch) : RefreshDirectoryCache(url, fetch)))
        return kIdsDirectoryDownloadFailed;
    CDiskFile cache = GetDirectoryCacheFile(url);
    if (reader.ReadFile(cache.GetPath().GetString()))
        return 0;
    cache.Delete();
    // NotOpml means the address gave a document that is no outline list; any other read failure is
    // a load failure.
    return reader.GetResult() == OpmlReadResult::NotOpml ? kIdsNotADirectoryUrl : kIdsDirectoryLoadFailed;
}

void ShowDirectoryFailure(unsigned message, const CUtf8String& url)
{
    ShowMessage(message, url);
}

namespace
{

CUtf8String ListPathIn(const char* folder)
{
    // A null or empty folder gives an empty path, which the loaders skip.
    if (folder == nullptr || *folder == '\0')
        return CUtf8String();
    return CDiskFile(folder, kListFileName).GetPath();
}

} // namespace

CUtf8String GetDirectoryListPath()
{
    const CConfig* config = GetConfig();
    return config != nullptr ? ListPathIn(config->GetSubscriptionFolder().GetPath().GetString())
                             : CUtf8String();
}

CUtf8String GetProgramDirectoryListPath()
{
    const CConfig* config = GetConfig();
    if (config == nullptr || config->GetProgramFolder().IsEmpty())
        return CUtf8String();
    // The program folder's list sits in its "subscription" subfolder under the same file name.
    return ListPathIn(
        CDiskFile(config->GetProgramFolder().GetString(), kSubscriptionFolder).GetPath().GetString());
}

bool ReadDirectoryList(const char* path, std::vector<CDirectoryEntry>& entries)
{
    entries.clear();
    // A missing file or any parse error returns false with no entries; a valid document without
    // directory elements returns true with none.
    if (path == nullptr || !CDiskFile::IsFilePath(path))
        return false;
    CXmlDocument document;
    if (!document.LoadFile(path) || document.GetSawErrors() || document.GetDocumentElement() == nullptr)
        return false;
    // Walks the whole element tree with an explicit stack, so directory elements are found at any
    // depth and in document order.
    std::vector<const DOMNode*> pending{document.GetDocumentElement()};
    while (!pending.empty())
    {
        const DOMNode* node = pending.back();
        pending.pop_back();
        if (node->getNodeType() != DOMNode::ELEMENT_NODE)
            continue;
        const auto* element = static_cast<const DOMElement*>(node);
        if (std::u16string_view(element->getTagName()) == u"directory")
        {
            CDirectoryEntry entry{Attribute(element, u"name"), Attribute(element, u"url"),
                                  Attribute(element, u"status").EqualsNoCase("expand")};
            // Entries missing a name or a URL are dropped.
            if (!entry.name.IsEmpty() && !entry.url.IsEmpty())
                entries.push_back(std::move(entry));
        }
        // Children in document order: pushed last to first.
        for (const DOMNode* child = element->getLastChild(); child != nullptr;
             child = child->getPreviousSibling())
            pending.push_back(child);
    }
    return true;
}

bool SaveDirectoryXml(const ITreePort& tree, const char* path, CUtf8String* why)
{
    CXmlDocument document("QuenlarkDirectory");
    xercesc::DOMDocument* dom = document.GetDocument();
    if (dom == nullptr)
    {
        if (why != nullptr)
            *why = document.GetErrorText();
        return false;
    }
    // Only top-level directory items are written, each with its caption, URL and whether it is
    // expanded; outlines are never saved.
    for (TreeItem item : DirectoryItems(tree, kNoTreeItem))
    {
        DOMElement* element = dom->createElement(u"directory");
        SetTextAttribute(element, u"name", tree.GetItemText(item));
        SetTextAttribute(element, u"url", tree.GetItemData(item)->GetText());
        if (tree.IsExpanded(item))
            element->setAttribute(u"status", u"expand");
        document.GetDocumentElement()->appendChild(element);
    }
    if (document.SaveFile(path))
        return true;
    if (why != nullptr)
        *why = document.GetErrorText();
    return false;
}

void ReloadDirectoryXml(const char* path, const std::atomic<bool>* abort, CDirectoryReloadResult& result)
{
    result = CDirectoryReloadResult();
    result.listRead = ReadDirectoryList(path, result.entries);
    // Broken means the file exists but did not read; a missing list is not reported.
    result.listBroken = !result.listRead && path != nullptr && CDiskFile::IsFilePath(path);
    CDirectoryFetch fetch;
    // allowPrompt stays false: a reload never asks for a password.
    fetch.timeoutSeconds = 0; // the preferences' time-out
    fetch.abort = abort;
    for (const CDirectoryEntry& entry : result.entries)
    {
        // Abort is checked between entries; an abort leaves the result with the entries handled so
        // far.
        if (abort != nullptr && abort->load())
            return;
        const std::string key = entry.url.GetString();
        // A URL whose document was already read is skipped; a repeated URL whose first fetch
        // failed is tried again.
        if (result.documents.count(key) != 0)
            continue;
        const std::string cachePath = GetDirectoryCacheFile(entry.url).GetPath().GetString();
        const std::optional<std::string> before = CacheContents(cachePath);
        const bool fetched = RefreshDirectoryCache(entry.url, fetch);
        const std::optional<std::string> after = CacheContents(cachePath);
        // Any difference in the cache file's bytes, or a file that could not be compared, marks
        // the result changed, even when the fetch itself failed.
        result.changed = result.changed || !before || !after || *before != *after;
        if (!fetched)
            continue;
        COpmlOutlineReader reader;
        if (reader.ReadFile(GetDirectoryCacheFile(entry.url).GetPath().GetString()))
            result.documents.emplace(key, std::move(reader));
    }
}

TreeItem AddDirectoryRoot(ITreePort& tree, const char* listPath)
{
    // The root appears only when the list file exists; it starts collapsed with a placeholder.
    if (listPath == nullptr || !CDiskFile::IsFilePath(listPath))
        return kNoTreeItem;
    const TreeItem root = tree.InsertItem(
        kNoTreeItem, kNoTreeItem, LoadResourceString(kIdsDirectoryRoot), TreeImages::kDirectoryRoot,
        TreeImages::kDirectoryRoot, std::make_unique<CTreeItemData>(CUtf8String(), TreeNodeDirectoryRoot));
    if (root != kNoTreeItem)
        ResetDirectoryBranch(tree, root);
    return root;
}

TreeItem FindDirectoryRoot(const ITreePort& tree)
{
    for (TreeItem item = tree.GetRootItem(); item != kNoTreeItem; item = tree.GetNextSiblingItem(item))
    {
        if (GetItemKind(tree, item) == TreeNodeDirectoryRoot)
            return item;
    }
    return kNoTreeItem;
}

bool LoadDirectoryXml(CDirectoryNode& node, const char* path)
{
    std::vector<CDirectoryEntry> entries;
    if (!ReadDirectoryList(path, entries))
    {
        // Called only after a failed read, so the user learns the list was not used.
        ShowMessage(kIdsParseFailed);
        return false;
    }
    // Each directory marked to expand is fetched while the list loads, through the cache.
    InsertDirectories(node, entries, [&node](TreeItem item, const CUtf8String& url) {
        return FetchDirectoryOpml(node, url, item);
    });
    return true;
}

void LoadSubscriptionDirectory(CDirectoryNode& node)
{
    // The user's list first, then the program folder's; InsertDirectories skips URLs the first
    // already added.
    for (const CUtf8String& path : {node.GetPath(), GetProgramDirectoryListPath()})
    {
        if (!path.IsEmpty() && CDiskFile::IsFilePath(path.GetString()))
            LoadDirectoryXml(node, path.GetString());
    }
}

bool FetchDirectoryOpml(CDirectoryNode& node, const CUtf8String& url, TreeItem parent)
{
    COpmlOutlineReader reader;
    // An empty URL fails without showing anything; other failures were already shown by
    // ReadDirectoryDocument.
    if (url.IsEmpty() || !ReadDirectoryDocument(url, /*afresh=*/false, reader))
        return false;
    LoadOpmlIntoTree(node, reader, parent);
    return true;
}

void LoadOpmlIntoTree(CDirectoryNode& node, const COpmlOutlineReader& opml, TreeItem parent)
{
    // The caption changes only for a document with a title.
    if (!opml.GetTitle().IsEmpty())
    {
        CUtf8String caption(kCaptionPrefix);
        caption << opml.GetTitle();
        node.ShowCaption(caption);
    }
    InsertOutlines(*node.GetTree(), opml.GetOutlines(), parent);
}

bool GetDirectoryTitle(const CUtf8String& url, CUtf8String& title)
{
    title.Empty();
    COpmlOutlineReader reader;
    // Fetched afresh, so the cache file holds this document afterwards.
    if (!ReadDirectoryDocument(url, /*afresh=*/true, reader))
        return false;
    title = reader.GetTitle();
    return true;
}

TreeItem AddDirectoryNode(CDirectoryNode& node, const CUtf8String& url)
{
    CUtf8String title;
    // A document without a title adds no directory.
    if (!GetDirectoryTitle(url, title) || title.IsEmpty())
        return kNoTreeItem;
    ITreePort& tree = *node.GetTree();
    const TreeItem item = InsertDirectory(tree, node.GetParent(), title, url);
    // The second read goes through the cache, which GetDirectoryTitle has just rewritten.
    if (item != kNoTreeItem && FetchDirectoryOpml(node, url, item))
        tree.Expand(item, TreeExpand::Expand);
    return item;
}

TreeItem AddFetchedDirectory(CDirectoryNode& node, const CUtf8String& url, const COpmlOutlineReader& opml)
{
    // A titleless document adds nothing, so the caller's m_changed stays false.
    if (opml.GetTitle().IsEmpty())
        return kNoTreeItem;
    ITreePort& tree = *node.GetTree();
    const TreeItem item = InsertDirectory(tree, node.GetParent(), opml.GetTitle(), url);
    if (item == kNoTreeItem)
        return item;
    LoadOpmlIntoTree(node, opml, item);
    tree.Expand(item, TreeExpand::Expand);
    return item;
}

void FillDirectoryNode(CDirectoryNode& node, TreeItem directory, const COpmlOutlineReader* opml)
{
    ITreePort& tree = *node.GetTree();
    if (opml == nullptr)
    {
        // No document: the branch returns to a collapsed placeholder so opening it tries again.
        ResetDirectoryBranch(tree, directory);
        return;
    }
    // Old children go before the new outlines, so a refresh does not show both.
    DeleteChildren(tree, directory);
    LoadOpmlIntoTree(node, *opml, directory);
    tree.Expand(directory, TreeExpand::Expand);
}

void ReloadDirectoryCollection(CDirectoryNode& node)
{
    ITreePort& tree = *node.GetTree();
    DeleteChildren(tree, node.GetParent());
    // A list that fails to read collapses the collection to a placeholder instead of leaving it
    // empty.
    if (LoadDirectoryXml(node, node.GetPath().GetString()))
    {
        ShowEmptyCollectionHint(tree, node.GetParent());
        tree.Expand(node.GetParent(), TreeExpand::Expand);
    }
    else
        ResetDirectoryBranch(tree, node.GetParent());
}

void RefreshDirectoryNode(CDirectoryNode& node, TreeItem directory)
{
    ITreePort& tree = *node.GetTree();
    const CTreeItemData* data = tree.GetItemData(directory);
    if (data == nullptr || data->GetKind() != TreeNodeDirectory)
        return;
    const CUtf8String url = data->GetText();
    // Children are cleared before the fetch; a failed fetch then leaves a placeholder.
    DeleteChildren(tree, directory);
    if (FetchDirectoryOpml(node, url, directory))
        tree.Expand(directory, TreeExpand::Expand);
    else
        ResetDirectoryBranch(tree, directory);
}

void ResetDirectoryBranch(ITreePort& tree, TreeItem item)
{
    // Children are removed, then a placeholder keeps the expand button, and the item closes.
    DeleteChildren(tree, item);
    InsertPlaceholder(tree, item);
    tree.Expand(item, TreeExpand::Collapse);
}

void ApplyDirectoryReload(CDirectoryNode& node, const CDirectoryReloadResult& result)
{
    if (!result.listRead)
    {
        if (result.listBroken)
            ShowMessage(kIdsParseFailed);
        return;
    }
    ITreePort& tree = *node.GetTree();
    // A collection never opened is read when it is opened.
    if (node.GetParent() != kNoTreeItem && IsPlaceholderOrEmpty(tree, node.GetParent()))
        return;

    // Nothing is rebuilt when no cache file changed and the tree already shows the list's
    // directories in order, so the user's expansions and selection stay.
    if (!result.changed && ShowsDirectories(tree, node.GetParent(), result.entries))
        return;

    const bool collectionOpen = node.GetParent() != kNoTreeItem && tree.IsExpanded(node.GetParent());
    std::set<std::string> present;
    std::set<std::string> open;
    for (TreeItem item : DirectoryItems(tree, node.GetParent()))
    {
        const std::string url = tree.GetItemData(item)->GetText().GetString();
        present.insert(url);
        if (tree.IsExpanded(item))
            open.insert(url);
        // State is recorded by URL before the item goes, so the rebuilt directories can take it
        // back.
        tree.DeleteItem(item);
    }
    if (node.GetParent() != kNoTreeItem)
        DeleteChildren(tree, node.GetParent());

    // Directories shown before keep their state; new ones take the list's.
    std::vector<CDirectoryEntry> entries = result.entries;
    for (CDirectoryEntry& entry : entries)
    {
        const std::string url = entry.url.GetString();
        if (present.count(url) != 0)
            entry.expand = open.count(url) != 0;
    }
    InsertDirectories(node, entries, [&node, &result](TreeItem item, const CUtf8String& url) {
        const auto document = result.documents.find(url.GetString());
        // Only documents the reload read are used; a directory without one keeps a placeholder and
        // is fetched when opened.
        if (document == result.documents.end())
            return false;
        LoadOpmlIntoTree(node, document->second, item);
        return true;
    });
    ShowEmptyCollectionHint(tree, node.GetParent());
    if (collectionOpen)
        tree.Expand(node.GetParent(), TreeExpand::Expand);
}
