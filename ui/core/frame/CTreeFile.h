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
    Unreadable, // the file did not parse; it was kept aside as "<name>.bad"
};

class CTreeFile
{
public:
    // Fills a list node with its feeds from the list's database; true when it did, and the node is
    // then expanded.
    using ListFiller = std::function<bool(ITreePort& tree, TreeItem list)>;

    static constexpr const char* kBadSuffix = ".bad";

    // Reads the file into the tree, after what the tree holds. A file that does not parse is
    // renamed to "<name>.bad", so that it is neither lost nor replaced by the tree written at close.
    static TreeFileLoad Load(const char* path, ITreePort& tree, const ListFiller& fillList);

    // Inserts the node of one element under `parent` and, depth first, its children. A "channel"
    // always goes to the top level; elements of other names insert nothing, and their children
    // are read into `parent`.
    static void BuildTreeFromXml(const xercesc::DOMElement* element, TreeItem parent, ITreePort& tree,
                                 const ListFiller& fillList);

    // Writes every channel, folder, watch and list node of the tree with its children, through a
    // temporary file renamed into place: a failed write leaves the old file whole.
    static bool Save(const char* path, const ITreePort& tree);
};
