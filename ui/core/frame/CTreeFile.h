#pragma once

// The subscription tree file ("config.xml" in the data folder's "subscription" folder): the part
// of the tree the user builds (channels, folders, news watches, lists), nested as in the tree.
// The feeds under a list are not stored: they are read from the list's database.

#include "ui/core/frame/ITreePort.h"

#include <xercesc/dom/DOMElement.hpp>

#include <functional>

enum class TreeFileLoad
{
    Missing, // no file: the tree is left as it was
    Loaded,
    Unreadable, // the file did not parse; it was set aside as "<name>.bad" (see DamagedFile.h)
};

class CTreeFile
{
public:
    // Fills a list node with its feeds from the list's database; true when it did, and the node is
    // then expanded.
    using ListFiller = std::function<bool(ITreePort& tree, TreeItem list)>;

    static constexpr const char* kBadSuffix = ".bad";

    // Reads the file into the tree, after what the tree holds. A file that does not parse is
    // renamed to "<name>.bad" (or ".bad.2" ... when taken), so that it is neither lost nor replaced
    // by the tree written at close; `keptAs` (when given) gets that name, empty when the rename
    // failed, and `reason` why the file could not be read.
    static TreeFileLoad Load(const char* path, ITreePort& tree, const ListFiller& fillList,
                             CUtf8String* keptAs = nullptr, CUtf8String* reason = nullptr);

    // The tree made anew when the file could not be read: the default tree (from `defaultTree`, or a
    // "Quenlark" channel without it) and, under its first channel, a list node for every list
    // database of `listFolder` that no node reaches yet, labelled with its file name.
    static void BuildFallbackTree(ITreePort& tree, const char* defaultTree, const char* listFolder,
                                  const ListFiller& fillList);

    // Inserts the node of one element under `parent` and, depth first, its children. A "channel"
    // always goes to the top level; elements of other names insert nothing, and their children
    // are read into `parent`.
    static void BuildTreeFromXml(const xercesc::DOMElement* element, TreeItem parent, ITreePort& tree,
                                 const ListFiller& fillList);

    // Writes every channel, folder, watch and list node of the tree with its children, through a
    // temporary file renamed into place: a failed write leaves the old file whole, and `why` (when
    // given) says why it failed.
    static bool Save(const char* path, const ITreePort& tree, CUtf8String* why = nullptr);
};
