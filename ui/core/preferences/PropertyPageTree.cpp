/*
 * Turns page captions into a flat page tree and walks that tree for keyboard navigation.
 * SplitPageCaption cuts a caption at each unescaped "::", and UnescapeLevel undoes the escapes in
 * each level. BuildPageTree feeds every caption's levels into a tree of child lists, reusing nodes
 * by their text, then lays the tree out depth first so that indices follow display order.
 * NextPageNode relies on that order alone. PreviousPageNode also needs the parent and depth fields
 * and the caller's expansion state to find the last visible descendant.
 */
#include "ui/core/preferences/PropertyPageTree.h"

#include <string>

namespace
{

// One level with its escapes undone: "\::" is "::", "\\" is "\".
CUtf8String UnescapeLevel(const std::string& level)
{
    std::string out;
    for (std::size_t i = 0; i < level.size(); ++i)
    {
        // The doubled backslash is tested first, so three backslashes followed by "::" become one
        // backslash followed by "::".
        if (level.compare(i, 2, "\\\\") == 0)
        {
            out += '\\';
            ++i;
        }
        else if (level.compare(i, 3, "\\::") == 0)
        {
            out += "::";
            // This skips the two colons, and the loop's ++i passes the backslash.
            i += 2;
        }
        else
        {
            out += level[i];
        }
    }
    return CUtf8String(out.c_str());
}

int Parent(const std::vector<CPageTreeNode>& nodes, int node)
{
    return nodes[static_cast<std::size_t>(node)].parent;
}

int Depth(const std::vector<CPageTreeNode>& nodes, int node)
{
    return nodes[static_cast<std::size_t>(node)].depth;
}

// The node itself, or while it is expanded its last child, and so on down.
int LastVisibleDescendant(const std::vector<CPageTreeNode>& nodes, int node,
                          const std::function<bool(int node)>& isExpanded)
{
    const int count = static_cast<int>(nodes.size());
    // The walk goes down only while the node has children and is expanded. A first child always
    // comes directly after its parent. A collapsed or childless node is its own answer.
    while (node + 1 < count && Parent(nodes, node + 1) == node && isExpanded(node))
    {
        int last = node + 1;
        // The node's subtree runs on while the depth is below it.
        for (int n = node + 1; n < count && Depth(nodes, n) > Depth(nodes, node); ++n)
        {
            if (Parent(nodes, n) == node)
                last = n;
        }
        node = last;
    }
    return node;
}

} // namespace

std::vector<CUtf8String> SplitPageCaption(const CUtf8String& caption)
{
    const std::string text(caption.GetString(), caption.GetLength());
    std::vector<CUtf8String> levels;
    std::size_t start = 0;
    // This counts the run of backslashes just before i. An even run only escapes itself, so a "::"
    // after it splits: "A\\::B" gives "A\" and "B", while "A\::B" stays as one level, "A::B".
    std::size_t backslashes = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text.compare(i, 2, "::") == 0 && backslashes % 2 == 0)
        {
            levels.push_back(UnescapeLevel(text.substr(start, i - start)));
            start = i + 2;
            // Together with the loop's ++i, this passes both colons, and the count starts again
            // for the next level.
            ++i;
            backslashes = 0;
            continue;
        }
        backslashes = text[i] == '\\' ? backslashes + 1 : 0;
    }
    // The text after the last separator is always a level, so a caption without "::" gives one
    // level.
    levels.push_back(UnescapeLevel(text.substr(start)));
    return levels;
}

std::vector<CPageTreeNode> BuildPageTree(const std::vector<CUtf8String>& captions)
{
    // Built as child lists first (0 is an invisible root), then laid out in display order.
    struct Node
    {
        CUtf8String text;
        int page = -1;
        std::vector<std::size_t> children;
    };
    // Index 0 is the root and is never anyone's child, so a found value of 0 below means there was
    // no match.
    std::vector<Node> built(1);
    for (std::size_t page = 0; page < captions.size(); ++page)
    {
        std::size_t parent = 0;
        for (const CUtf8String& level : SplitPageCaption(captions[page]))
        {
            std::size_t found = 0;
            for (std::size_t child : built[parent].children)
            {
                if (built[child].text.Equals(level.GetString()))
                    found = child;
            }
            if (found == 0)
            {
                found = built.size();
                built.push_back(Node{level, -1, {}});
                built[parent].children.push_back(found);
            }
            parent = found;
        }
        // The node of the caption's last level shows the page. A later page with the same caption
        // takes that node over.
        built[parent].page = static_cast<int>(page);
    }

    std::vector<CPageTreeNode> nodes;
    // The layout is depth first. Each node gets its index before its children are laid out, so the
    // children can record that index as their parent. For example, "A::B", "C" and "A::D" give
    // A(parent -1, page -1), B(0, page 0), D(0, page 2) and C(-1, page 1).
    const std::function<void(std::size_t, int, int)> layOut = [&](std::size_t node, int parent, int depth) {
        for (std::size_t child : built[node].children)
        {
            const int index = static_cast<int>(nodes.size());
            nodes.push_back(CPageTreeNode{built[child].text, parent, depth, built[child].page});
            layOut(child, index, depth + 1);
        }
    };
    layOut(0, -1, 0);
    return nodes;
}

int NextPageNode(const std::vector<CPageTreeNode>& nodes, int current)
{
    // An empty tree has no node to move to. Otherwise the following index is the answer, and -1,
    // the last index or anything out of range wraps to node 0.
    if (nodes.empty())
        return -1;
    // In display order the node after a node is its first child, else the next sibling of the node
    // or of its nearest ancestor that has one.
    return current >= 0 && current + 1 < static_cast<int>(nodes.size()) ? current + 1 : 0;
}

int PreviousPageNode(const std::vector<CPageTreeNode>& nodes, int current,
                     const std::function<bool(int node)>& isExpanded)
{
    if (nodes.empty())
        return -1;
    // Node 0, -1 or an index out of range wraps to the last top-level node, then goes down through
    // its expanded last children.
    if (current <= 0 || current >= static_cast<int>(nodes.size()))
    {
        int lastTop = 0;
        for (int n = 0; n < static_cast<int>(nodes.size()); ++n)
        {
            if (Parent(nodes, n) < 0)
                lastTop = n;
        }
        return LastVisibleDescendant(nodes, lastTop, isExpanded);
    }
    const int parent = Parent(nodes, current);
    // The scan runs back to the parent. The first sibling it finds is the nearest one, and that
    // sibling's subtree lies between it and current. At the top level the parent is -1, so the
    // scan reaches node 0.
    for (int n = current - 1; n > parent; --n)
    {
        if (Parent(nodes, n) == parent)
            return LastVisibleDescendant(nodes, n, isExpanded);
    }
    // With no previous sibling, the parent is the node that comes just before.
    return parent;
}
