#pragma once

// The feed parsers' walk over a document streamed from the parser (CXmlStreamReader) instead of a
// tree: the same channel fields and items, in the same order, as the walk over a whole tree
// (CChannelWalk with CFeedStore's visitors) takes, without any tree being built. An element the
// walk needs whole (an item, an entry, the image, a channel field) is collected while the parser
// is inside it: its own attributes and text, and its direct child elements with theirs; the
// collected pieces are applied in the order the elements began, so that a channel field a later
// element also names ends as the tree walk leaves it. A document that breaks part way keeps what
// the tree walk would keep: every piece before the first element it would have waited for.

#include <cstddef>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include <xercesc/sax2/DefaultHandler.hpp>

#include "feeds/CFeedChannel.h"
#include "feeds/CFeedItem.h"

class CXmlStreamReader;

class CFeedStreamWalk : public xercesc::DefaultHandler
{
public:
    // A collected element: its qualified name, attributes, all its text (comments and processing
    // instructions left out) and, for an element needed whole, its direct child elements.
    struct Element
    {
        std::u16string name;
        std::vector<std::pair<std::u16string, std::u16string>> attributes;
        std::u16string text;
        std::vector<Element> children;

        // The attribute's value; empty when absent.
        const std::u16string& Attribute(std::u16string_view attributeName) const;
    };

    // Fills `channel` and appends to `items`. `countEntityLevels`: an entity reference in content
    // counts as a level of depth, as in a tree that keeps entity reference nodes. What the walk
    // holds of the document counts against the memory bound of `reader` (may be null).
    CFeedStreamWalk(CFeedChannel& channel, std::vector<CFeedItem>& items, bool countEntityLevels,
                    CXmlStreamReader* reader);

    // Whether the document had a root element.
    bool GetRootSeen() const { return m_rootSeen; }
    // Whether that root element is a feed's (RSS, RDF or Atom).
    bool IsFeedDocument() const { return m_format != Format::None; }
    // After the parse: applies what the tree walk would have taken of a document that broke part
    // way (`brokeOff`), or checks that everything was applied.
    void Finish(bool brokeOff);

    // The item and image parsers over collected elements; the tree parsers use them too.
    static void FillRssItem(const Element& element, CFeedItem& item);
    static void FillRdfItem(const Element& element, CFeedItem& item);
    static void FillAtomEntry(const Element& element, CFeedItem& item);
    static void FillImage(const Element& element, CFeedChannel& channel);

    void startElement(const XMLCh* const uri, const XMLCh* const localname, const XMLCh* const qname,
                      const xercesc::Attributes& attrs) override;
    void endElement(const XMLCh* const uri, const XMLCh* const localname, const XMLCh* const qname) override;
    void characters(const XMLCh* const chars, const XMLSize_t length) override;
    // White space that a declared content model makes ignorable is text all the same, as in a tree.
    void ignorableWhitespace(const XMLCh* const chars, const XMLSize_t length) override;
    void startEntity(const XMLCh* const name) override;
    void endEntity(const XMLCh* const name) override;

private:
    enum class Format
    {
        None,
        Rss,
        Rdf,
        Atom
    };
    // What an element is taken for.
    enum class Use
    {
        ChannelText,  // the field is its text
        FirstOnly,    // the field is its text while the field is empty (RDF, depth 3)
        Image,        // the channel's image, from its children
        RssItem,      // an item, from its children
        RdfItem,      //
        AtomEntry,    //
        AtomTitle,    // the channel's title
        AtomSubtitle, // the channel's description, appended to the title
        AtomLink,     // the channel's link (text, else href) while it is empty
    };
    struct Piece
    {
        Use use;
        CUtf8String CFeedChannel::*field = nullptr;
        int depth = 0;
        bool ended = false;
        std::size_t heldBytes = 0; // of its texts and its children's
        Element element;
    };
    struct Frame
    {
        // The piece this element is, or -1; the piece whose direct child this element is, or -1
        // (indexes into m_pieces counted from m_piecesBase).
        long piece = -1;
        long childOf = -1;
        int entityLevel = 0;
        bool passed = false; // its descendants are not visited
    };
    struct Decision
    {
        bool take = false;
        Use use = Use::ChannelText;
        CUtf8String CFeedChannel::*field = nullptr;
        bool pass = false;
    };

    Decision Visit(const XMLCh* name, int depth) const;
    Piece& PieceAt(long index) { return m_pieces[static_cast<std::size_t>(index - m_piecesBase)]; }
    // Whether the tree walk would wait for this piece (take it whole) rather than walk on.
    bool WouldTake(const Piece& piece) const;
    void Apply(Piece& piece);
    // Counts what a piece keeps of the document against the reader's memory bound.
    void Hold(Piece& piece, std::size_t bytes);
    // Applies the ended pieces at the front, in the order they began.
    void Flush();

    CFeedChannel& m_channel;
    std::vector<CFeedItem>& m_items;
    bool m_countEntityLevels;
    CXmlStreamReader* m_reader;
    std::size_t m_heldBytes = 0;
    Format m_format = Format::None;
    bool m_rootSeen = false;
    int m_entityLevel = 0;
    std::vector<Frame> m_frames;
    // Pieces begun and not yet applied, in the order they began; m_piecesBase numbers the first.
    std::deque<Piece> m_pieces;
    long m_piecesBase = 0;
    // The open pieces, and the open direct children collecting text with the piece they belong to.
    std::vector<long> m_openPieces;
    std::vector<std::pair<Element*, long>> m_openChildren;
    // Inside a passed element: how many elements deep (0: visiting).
    std::size_t m_passedFrom = 0;
};
