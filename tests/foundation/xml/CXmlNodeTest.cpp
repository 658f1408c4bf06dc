/*
 * Tests CXmlNode, the wrapper over a DOM node, in several ways: walking the children of a parsed
 * feed, mapping node kinds to numbers and names, what an empty wrapper returns, editing the tree,
 * and use from several threads. Walk and edit calls return 0 on success and 1 on failure, and they
 * hand new wrappers out through a pointer reference. The caller then has to Release each wrapper
 * or hold it in a CXmlNodePtr. Copying a wrapper clones its node deeply, while a move or Detach
 * hands over the node itself.
 */
#include "foundation/xml/CXmlNode.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include <xercesc/dom/DOM.hpp>

#include "foundation/xml/CXmlDocument.h"
#include "foundation/xml/CXmlString.h"

namespace
{

// The channel holds one child of each kind the walk reports, and the feed also has an internal
// entity, a CDATA section and attributes, so each reader path has something to read.
const char kFeed[] =
    "<?xml version=\"1.0\"?>"
    "<!DOCTYPE rss [<!ENTITY who \"Ann\">]>"
    "<rss version=\"2.0\"><channel>"
    "<title>News</title>"
    "<!--note-->"
    "<item id=\"7\"><title>by &who;</title><description><![CDATA[<p>x</p>]]></description></item>"
    "<?render fast?>"
    "</channel></rss>";

// Converts a UTF-16 DOM string to UTF-8, showing "<null>" instead of failing when the DOM returns
// null.
std::string Utf8(const char16_t* text)
{
    return text != nullptr ? CXmlString(text).GetUtf8() : "<null>";
}

// Names of the children of `node` as the reader walk sees them: "type:name".
std::vector<std::string> WalkChildren(const CXmlNode& node)
{
    std::vector<std::string> seen;
    CXmlNode* child = nullptr;
    // Each successful step returns 0 with a new wrapper in the out pointer; the first non-zero
    // result ends the walk and, as the check below requires, leaves the pointer null.
    int result = node.GetFirstChild(child);
    while (result == 0)
    {
        seen.push_back(std::string(child->GetNodeTypeString()) + ":" + child->GetNodeNameUtf8().GetString());
        CXmlNode* next = nullptr;
        result = child->GetNextSibling(next);
        // The next sibling is fetched before Release, since it is found from the wrapper being
        // released.
        child->Release();
        child = next;
    }
    EXPECT_EQ(child, nullptr);
    return seen;
}

TEST(CXmlNodeTest, ReaderWalkSeesEveryKindOfChildInOrder)
{
    CXmlDocument doc;
    ASSERT_TRUE(doc.LoadMemory(kFeed));
    CXmlNode root(doc.GetDocumentElement());
    EXPECT_EQ(root.GetNodeTypeString(), std::string("element"));
    EXPECT_EQ(root.GetAttributeText("version").GetString(), std::string("2.0"));
    EXPECT_EQ(root.GetAttributeText("missing").GetString(), std::string(""));

    CXmlNodePtr channel;
    {
        CXmlNode* out = nullptr;
        ASSERT_EQ(root.GetFirstChild(out), 0);
        // The holder owns the wrapper from here, so it is released when the test ends even if an
        // assertion stops it.
        channel.reset(out);
    }
    EXPECT_EQ(WalkChildren(*channel),
              (std::vector<std::string>{"element:title", "comment:#comment", "element:item",
                                        "processing instruction:render"}));

    xercesc::DOMElement* item = static_cast<xercesc::DOMElement*>(
        doc.GetDocument()->getElementsByTagName(CXmlString("item").GetUnicode())->item(0));
    CXmlNode itemNode(item);
    EXPECT_EQ(WalkChildren(itemNode), (std::vector<std::string>{"element:title", "element:description"}));
    // Entity references and CDATA sections read as their text.
    EXPECT_EQ(itemNode.GetTextUtf8().GetString(), std::string("by Ann<p>x</p>"));
    EXPECT_EQ(itemNode.GetAttributeText("id").GetString(), std::string("7"));

    CXmlNode title(item->getFirstChild());
    // Unexpanded, the title holds text followed by an entity reference, yet GetTextUtf8 above
    // still reads that reference as its text.
    EXPECT_EQ(WalkChildren(title), (std::vector<std::string>{"text:#text", "entity reference:who"}));
}

TEST(CXmlNodeTest, NodeKindsAndEmptyWrappers)
{
    CXmlDocument doc(u"r");
    xercesc::DOMDocument* dom = doc.GetDocument();
    ASSERT_NE(dom, nullptr);
    xercesc::DOMElement* element = dom->createElement(u"e");
    struct Case
    {
        xercesc::DOMNode* node;
        std::uint16_t type;
        const char* name;
    } cases[] = {
        {element, 0, "element"},
        {dom->createAttribute(u"a"), 1, "attribute"},
        {dom->createTextNode(u"t"), 2, "text"},
        {dom->createCDATASection(u"c"), 3, "cdata section"},
        {dom->createEntityReference(u"x"), 4, "entity reference"},
        {dom->createProcessingInstruction(u"p", u"d"), 6, "processing instruction"},
        {dom->createComment(u"c"), 7, "comment"},
        {dom, 8, "document"},
        {dom->createDocumentFragment(), 10, "document fragment"},
        {nullptr, CXmlNode::kNoNodeType, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CXmlNode node(c.node);
        EXPECT_EQ(node.GetNodeType(), c.type);
        EXPECT_EQ(node.GetNodeTypeString(), std::string(c.name));
        // Only an element has attributes to read.
        EXPECT_EQ(node.GetAttribute(u"a") != nullptr, c.node == element);
    }

    CXmlNode empty;
    // out points at a live object so the test can check that a failing call overwrites it with
    // null.
    CXmlNode* out = &empty; // must be reset
    EXPECT_EQ(empty.GetFirstChild(out), 1);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(empty.GetNextSibling(out), 1);
    EXPECT_EQ(empty.GetText(), nullptr);
    EXPECT_EQ(empty.GetNodeName(), nullptr);
    EXPECT_TRUE(empty.GetTextUtf8().IsEmpty());
    EXPECT_FALSE(empty.HasChildNodes());
    CXmlNode emptyCopy(empty);
    EXPECT_EQ(emptyCopy.GetNode(), nullptr);
}

TEST(CXmlNodeTest, TreeOperationsAndDeepCopy)
{
    CXmlDocument doc(u"list");
    CXmlNode root(doc.GetDocumentElement());
    CXmlNode* first = nullptr;
    CXmlNode* second = nullptr;
    ASSERT_EQ(doc.CreateElement(u"first", first), 0);
    ASSERT_EQ(doc.CreateElement(u"second", second), 0);
    CXmlNodePtr firstHolder(first);
    CXmlNodePtr secondHolder(second);

    CXmlNode* out = nullptr;
    ASSERT_EQ(root.AppendChild(*second, out), 0);
    // Each wrapper returned by an edit is released at once through a temporary holder.
    CXmlNodePtr(out).reset();
    ASSERT_EQ(root.InsertBefore(*first, second, out), 0);
    CXmlNodePtr(out).reset();
    EXPECT_TRUE(root.HasChildNodes());
    EXPECT_EQ(Utf8(root.GetNode()->getFirstChild()->getNodeName()), "first");

    // A deep copy is independent of the original.
    CXmlNode copy(root);
    ASSERT_NE(copy.GetNode(), root.GetNode());
    ASSERT_EQ(root.RemoveChild(*first, out), 0);
    CXmlNodePtr(out).reset();
    EXPECT_EQ(copy.GetNode()->getChildNodes()->getLength(), 2u);
    EXPECT_EQ(root.GetNode()->getChildNodes()->getLength(), 1u);

    // The DOM refuses: a node of another document, a child that is not there.
    CXmlDocument other(u"other");
    CXmlNode foreign(other.GetDocumentElement());
    // A node from another document is refused with 1 and a null out pointer.
    EXPECT_EQ(root.AppendChild(foreign, out), 1);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(root.RemoveChild(*first, out), 1);
    // Replacing second with the removed first still succeeds, which leaves first as the root's
    // only child.
    EXPECT_EQ(root.ReplaceChild(*first, *second, out), 0);
    CXmlNodePtr(out).reset();
    EXPECT_EQ(Utf8(root.GetNode()->getFirstChild()->getNodeName()), "first");

    CXmlNode* clone = nullptr;
    ASSERT_EQ(root.CloneNode(false, clone), 0);
    // A shallow clone copies the element without its children.
    EXPECT_FALSE(CXmlNodePtr(clone)->HasChildNodes());

    // Assignment: a copy clones, a move hands the node over.
    CXmlNode assigned;
    assigned = copy;
    EXPECT_NE(assigned.GetNode(), copy.GetNode());
    EXPECT_EQ(assigned.GetNode()->getChildNodes()->getLength(), 2u);
    xercesc::DOMNode* held = copy.GetNode();
    assigned = std::move(copy);
    EXPECT_EQ(assigned.GetNode(), held);
    EXPECT_EQ(copy.GetNode(), nullptr);

    // Releasing or detaching a wrapper leaves the node with its document.
    xercesc::DOMNode* node = root.Detach();
    EXPECT_EQ(root.GetNode(), nullptr);
    // After Detach the node remains the document's root, owned by the document and no longer by
    // the wrapper.
    EXPECT_EQ(node, doc.GetDocumentElement());
}

TEST(CXmlNodeTest, WrappersOnManyThreadsShareOneLibrary)
{
    // No guard outlives the threads: the library is set up and torn down as they come and go.
    std::vector<std::thread> threads;
    std::vector<int> loaded(4, 0);
    for (int t = 0; t < 4; ++t)
    {
        // Each thread counts only into its own slot, so the threads write to no shared element.
        threads.emplace_back([t, &loaded] {
            for (int i = 0; i < 50; ++i)
            {
                CXmlDocument doc;
                if (doc.LoadMemory(kFeed) &&
                    CXmlNode(doc.GetDocumentElement()).GetTextUtf8().Find("by Ann") >= 0)
                {
                    ++loaded[t];
                }
            }
        });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    // Each of the 4 threads loads the feed 50 times and finds the expanded entity text every time,
    // and afterwards no guard is alive.
    EXPECT_EQ(loaded, std::vector<int>(4, 50));
    EXPECT_EQ(CXercesPlatformGuard::GetGuardCount(), 0);
}

} // namespace
