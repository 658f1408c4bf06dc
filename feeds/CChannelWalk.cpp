#include "feeds/CChannelWalk.h"

#include <algorithm>
#include <utility>

#include <xercesc/dom/DOMText.hpp>

using xercesc::DOMElement;
using xercesc::DOMNode;

CChannelWalk::CChannelWalk(DOMNode* start, int& depth, Visitor visitor, bool releaseWalked)
    : m_start(start), m_depth(depth), m_visitor(std::move(visitor)), m_releaseWalked(releaseWalked)
{
}

bool CChannelWalk::IsComplete(const DOMNode* node)
{
    if (m_treeEnded)
    {
        return std::find(m_leftOpen.begin(), m_leftOpen.end(), node) == m_leftOpen.end();
    }
    // The parser adds in document order: once a node or one of its ancestors has a next sibling,
    // nothing more is added inside it.
    if (node->getNextSibling() != nullptr)
    {
        return true;
    }
    for (auto level = m_open.rbegin(); level != m_open.rend(); ++level)
    {
        if (level->complete)
        {
            return true;
        }
        if (level->node != node && level->node->getNextSibling() != nullptr)
        {
            level->complete = true;
            return true;
        }
    }
    return false;
}

bool CChannelWalk::IsSmallText(const DOMNode* node)
{
    return node->getNodeType() == DOMNode::TEXT_NODE &&
           static_cast<const xercesc::DOMText*>(node)->getLength() <= kSmallText;
}

bool CChannelWalk::Enter(DOMNode* node, bool readOnly)
{
    ++m_depth;
    const bool complete = IsComplete(node);
    const Step step = node->getNodeType() == DOMNode::ELEMENT_NODE
                          ? m_visitor(static_cast<DOMElement*>(node), complete)
                          : Step::Enter;
    if (step == Step::Wait)
    {
        --m_depth;
        m_waitingFor = node;
        return false;
    }
    m_waitingFor = nullptr;
    m_open.push_back({node, nullptr, readOnly || node->getNodeType() == DOMNode::ENTITY_REFERENCE_NODE,
                      complete, step == Step::Pass});
    return true;
}

void CChannelWalk::Leave()
{
    DOMNode* node = m_open.back().node;
    m_open.pop_back();
    --m_depth;
    if (m_open.empty())
    {
        return;
    }
    Level& parent = m_open.back();
    // Only the children of what the parser still builds (the channel, say) go one by one: below a
    // complete node they go with it. Each removal costs the library more than a node is worth, so
    // the small texts between elements (line breaks and indentation, mostly) stay.
    bool release = m_releaseWalked && !parent.readOnly && !IsComplete(parent.node);
    if (release && IsSmallText(node) && m_smallTextsKept < kMaxSmallTextsKept)
    {
        ++m_smallTextsKept;
        release = false;
    }
    if (release)
    {
        // The last walked child that stayed is still the one before the next.
        parent.node->removeChild(node);
        node->release();
    }
    else
    {
        parent.lastWalkedChild = node;
    }
}

void CChannelWalk::Advance(bool treeEnded, const DOMNode* leftOpen)
{
    if (treeEnded && !m_treeEnded)
    {
        m_treeEnded = true;
        for (; leftOpen != nullptr; leftOpen = leftOpen->getParentNode())
        {
            m_leftOpen.push_back(leftOpen);
        }
    }
    if (m_start == nullptr || (m_waitingFor != nullptr && !IsComplete(m_waitingFor)))
    {
        return;
    }
    if (!m_started)
    {
        if (!Enter(m_start, /*readOnly=*/false))
        {
            return;
        }
        m_started = true;
    }
    while (!m_open.empty())
    {
        Level& level = m_open.back();
        DOMNode* next = nullptr;
        if (!level.passed)
        {
            next = level.lastWalkedChild != nullptr ? level.lastWalkedChild->getNextSibling()
                                                    : level.node->getFirstChild();
        }
        if (next == nullptr)
        {
            if (!IsComplete(level.node))
            {
                return; // more children may come
            }
            Leave();
            continue;
        }
        if (!Enter(next, level.readOnly))
        {
            return;
        }
    }
}
