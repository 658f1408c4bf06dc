#pragma once

// The page tree of the tree property sheet, without a toolkit: page captions name their place in
// the tree, levels separated by "::", so several pages can share parent nodes; and the order in
// which Ctrl+Tab and Ctrl+Shift+Tab walk the tree.

#include "foundation/text/CUtf8String.h"

#include <functional>
#include <vector>

// One node of the page tree.
struct CPageTreeNode
{
    CUtf8String text;
    int parent = -1; // index of the parent node; -1 at the top level
    int depth = 0;
    int page = -1; // index of the page it shows; -1 for a node that only groups pages
};

// The levels of a caption, from the top. A "::" preceded by an odd number of backslashes belongs to
// the text; in each level "\::" becomes "::" and a doubled backslash one backslash.
std::vector<CUtf8String> SplitPageCaption(const CUtf8String& caption);

// The tree of the captions, pages in order: at each level an existing child of the same text is
// reused, else a node is added after its siblings. The nodes come in display order (each node
// before its children, children in order), so a node's index is its position from the top of the
// fully expanded tree.
std::vector<CPageTreeNode> BuildPageTree(const std::vector<CUtf8String>& captions);

// The node Ctrl+Tab moves to: the first child, else the next sibling, else the next sibling of the
// nearest ancestor that has one; after the last node, the first.
int NextPageNode(const std::vector<CPageTreeNode>& nodes, int current);
// The node Ctrl+Shift+Tab moves to: the previous sibling's last visible descendant (below expanded
// nodes only), else the parent; before the first node, the last visible one.
int PreviousPageNode(const std::vector<CPageTreeNode>& nodes, int current,
                     const std::function<bool(int node)>& isExpanded);
