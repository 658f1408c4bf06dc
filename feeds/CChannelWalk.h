#pragma once

// The feed parsers' channel-level walk: every node below a start node in document order, the depth
// counter one higher per level, each element handed to a visitor on entry. The walk can follow a
// tree that the parser is still building: it goes as far as the tree is complete, waits where the
// visitor needs an element that is not yet, and goes on from there when called again. Iterative,
// so that a deeply nested document cannot exhaust the stack.
//
// With `releaseWalked`, what the walk has left behind is removed from the tree and released, so
// that a large document is never held whole (nodes inside entity references stay: the parser makes
// them read-only).

#include <cstddef>
#include <functional>
#include <vector>

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>

class CChannelWalk
{
public:
    // What a visitor made of an element.
    enum class Step
    {
        Wait,  // needed whole and not complete yet: offered again on the next Advance
        Enter, // walk on into its children
        Pass,  // nothing below it can concern the visitor: its children are not walked
    };
    // `complete`: the element and everything in it has been parsed.
    using Visitor = std::function<Step(xercesc::DOMElement* element, bool complete)>;

    CChannelWalk(xercesc::DOMNode* start, int& depth, Visitor visitor, bool releaseWalked);
    CChannelWalk(const CChannelWalk&) = delete;
    CChannelWalk& operator=(const CChannelWalk&) = delete;

    // Walks on as far as the tree allows. `treeEnded`: nothing more will be added; then every node
    // is complete but `leftOpen` (where a parser stopped at a fault) and its ancestors.
    void Advance(bool treeEnded, const xercesc::DOMNode* leftOpen = nullptr);

private:
    struct Level
    {
        xercesc::DOMNode* node;
        xercesc::DOMNode* lastWalkedChild;
        bool readOnly; // inside an entity reference
        bool complete; // known to be complete
        bool passed;   // its children are not walked
    };

    // Texts of up to this many characters are not worth removing, up to so many of them (so that a
    // document made of little else still does not stay whole).
    static constexpr XMLSize_t kSmallText = 64;
    static constexpr std::size_t kMaxSmallTextsKept = 256 * 1024;
    static bool IsSmallText(const xercesc::DOMNode* node);
    // Whether `node`, the innermost open level's node or a child of it, is complete. Asks the
    // open levels rather than the node's parents: the library looks each parent up through a
    // dynamic cast.
    bool IsComplete(const xercesc::DOMNode* node);
    // Visits the node and opens its level (closed again at once when the visitor passes it);
    // false when the visitor waits for it.
    bool Enter(xercesc::DOMNode* node, bool readOnly);
    // Closes the innermost level, releasing its node when that is allowed.
    void Leave();

    xercesc::DOMNode* m_start;
    int& m_depth;
    Visitor m_visitor;
    bool m_releaseWalked;
    bool m_started = false;
    bool m_treeEnded = false;
    // With m_treeEnded: the nodes left open, innermost first.
    std::vector<const xercesc::DOMNode*> m_leftOpen;
    std::size_t m_smallTextsKept = 0;
    std::vector<Level> m_open;
    // The element the visitor waits for: until it is complete, there is nothing to do.
    xercesc::DOMNode* m_waitingFor = nullptr;
};
