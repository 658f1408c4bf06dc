/*
 * Fills a feed's channel fields and its list of items from SAX events as Xerces streams the
 * document, without building a tree. startElement picks RSS, RDF or Atom from the root element.
 * For each element not inside a passed one, it asks Visit whether to take the element as a Piece
 * and whether to skip its descendants. characters feeds text to the open pieces and to the open
 * direct children of pieces needed whole. endElement marks a piece ended, and Flush applies ended
 * pieces from the front in the order they began, through Apply and the static Fill parsers. The
 * bytes each piece keeps are totalled and reported to the reader, and Finish settles what is left
 * after the parse.
 */
#include "feeds/CFeedStreamWalk.h"

#include <string_view>

#include <xercesc/sax2/Attributes.hpp>

#include "feeds/SqlText.h"
#include "foundation/xml/CXmlStreamReader.h"
#include "foundation/xml/XmlNames.h"
#include "foundation/xml/XmlWriting.h"

namespace
{

// The two overloads let one table lookup work both on the parser's raw names and on the names
// stored in collected Elements.
bool NameIs(const char16_t* name, std::u16string_view expected)
{
    return XmlNameIs(name, expected);
}

bool NameIs(const std::u16string& name, std::u16string_view expected)
{
    // Plain string equality, so it is case-sensitive: this is why the RSS item table only matches
    // "GUID" in exactly that case.
    return name == expected;
}

bool NameIsNoCase(std::u16string_view actual, std::u16string_view expected)
{
    return XmlNameIsNoCase(actual, expected);
}

// Texts go on into labels, names and the program's own XML files: characters an XML 1.1 feed may
// hold and XML 1.0 cannot are dropped here, on the way in.
CUtf8String ToUtf8(std::u16string_view text)
{
    return XmlWritableUtf8(text);
}

// Each row pairs an element name with a pointer to a member, so one loop can assign whichever
// channel field the name selects.
struct ChannelField
{
    std::u16string_view name;
    CUtf8String CFeedChannel::*field;
};

struct ItemField
{
    std::u16string_view name;
    CUtf8String CFeedItem::*field;
};

using Element = CFeedStreamWalk::Element;

// Sets the item field the element's name maps to (its text); false when no row names it.
template <size_t N> bool AssignItemText(const ItemField (&fields)[N], const Element& element, CFeedItem& item)
{
    // Each child of an item is passed through here once, so when two children share a name, the
    // later one's text stays in the field.
    for (const ItemField& entry : fields)
    {
        if (NameIs(element.name, entry.name))
        {
            item.*entry.field = ToUtf8(element.text);
            return true;
        }
    }
    return false;
}

// An enclosure's URL, length and type from the element's attributes; the type guessed from the URL
// when the feed gives none.
void AssignEnclosure(const Element& element, std::u16string_view urlAttribute, CFeedItem& item)
{
    item.enclosureUrl = ToUtf8(element.Attribute(urlAttribute));
    item.enclosureLength = ToUtf8(element.Attribute(u"length"));
    item.enclosureType = ToUtf8(element.Attribute(u"type"));
    if (item.enclosureType.IsEmpty())
    {
        item.enclosureType = NormalizeMediaType(item.enclosureUrl);
    }
}

// Every row is for depth 3 of an RSS document only.
constexpr ChannelField kRssFields[] = {
    {u"copyright", &CFeedChannel::copyright},
    {u"title", &CFeedChannel::title},
    {u"link", &CFeedChannel::link},
    {u"description", &CFeedChannel::description},
    {u"language", &CFeedChannel::language},
    {u"webMaster", &CFeedChannel::webMaster},
    {u"managingEditor", &CFeedChannel::managingEditor},
    {u"lastBuildDate", &CFeedChannel::lastBuildDate},
    {u"ttl", &CFeedChannel::ttl},
    {u"category", &CFeedChannel::category},
    {u"generator", &CFeedChannel::generator},
};

// Item titles sit at the same depth as the channel's own; the channel's come first and the
// only-while-empty rule keeps them.
constexpr ChannelField kRdfFirstOnly[] = {
    {u"title", &CFeedChannel::title},
    {u"link", &CFeedChannel::link},
    {u"description", &CFeedChannel::description},
};
// These rows apply at any depth, so a dc:date or dc:creator inside an item also creates a channel
// piece; pieces are applied in the order they began, so the last such element in the document
// decides the channel field.
constexpr ChannelField kRdfAnyDepth[] = {
    {u"language", &CFeedChannel::language},
    {u"dc:publisher", &CFeedChannel::webMaster},
    {u"dc:creator", &CFeedChannel::managingEditor},
    {u"dc:date", &CFeedChannel::lastBuildDate},
    {u"ttl", &CFeedChannel::ttl},
    {u"category", &CFeedChannel::category},
};

// No depth limit on these, so entry-level elements of the same name reach the channel too and the
// last one in document order wins. An entry's summary is its own: only the feed's subtitle (or,
// in Atom 0.3, its tagline) describes the channel.
constexpr ChannelField kAtomAnyDepth[] = {
    {u"rights", &CFeedChannel::copyright},      {u"tagline", &CFeedChannel::description},
    {u"author", &CFeedChannel::managingEditor}, {u"contributor", &CFeedChannel::managingEditor},
    {u"xml:lang", &CFeedChannel::language},     {u"updated", &CFeedChannel::lastBuildDate},
    {u"category", &CFeedChannel::category},     {u"generator", &CFeedChannel::generator},
    {u"logo", &CFeedChannel::imageLink},        {u"icon", &CFeedChannel::iconUrl},
};

// Returns the first row whose name matches exactly, or nullptr so that the caller's else-if chain
// moves on to the next rule.
template <size_t N> const ChannelField* FindField(const ChannelField (&fields)[N], const XMLCh* name)
{
    for (const ChannelField& entry : fields)
    {
        if (NameIs(name, entry.name))
        {
            return &entry;
        }
    }
    return nullptr;
}

// A static empty string, so Attribute can return a reference for a missing attribute that stays
// valid as long as the program runs.
const std::u16string kNoAttribute;

} // namespace

const std::u16string& CFeedStreamWalk::Element::Attribute(std::u16string_view attributeName) const
{
    // A linear search by exact qualified name; the first match is returned.
    for (const auto& [attribute, value] : attributes)
    {
        if (attribute == attributeName)
        {
            return value;
        }
    }
    return kNoAttribute;
}

CFeedStreamWalk::CFeedStreamWalk(CFeedChannel& channel, std::vector<CFeedItem>& items, bool countEntityLevels,
                                 CXmlStreamReader* reader)
    : m_channel(channel), m_items(items), m_countEntityLevels(countEntityLevels), m_reader(reader)
{
}

// ---- the channel-level rules ----

CFeedStreamWalk::Decision CFeedStreamWalk::Visit(const XMLCh* name, int depth) const
{
    // By default nothing is taken and nothing is passed, which means the walk goes into the
    // element and visits its children.
    Decision decision;
    const auto take = [&decision](Use use, CUtf8String CFeedChannel::*field = nullptr) {
        decision.take = true;
        decision.use = use;
        decision.field = field;
    };
    switch (m_format)
    {
    case Format::Rss:
        // Every row is for depth 3 only: nothing below it can match, so the walk passes it.
        if (depth < 3)
        {
            return decision;
        }
        decision.pass = true;
        // From depth 3 on, every element is passed, including those taken, so an item's own
        // children are never visited; they are still gathered as its children in startElement.
        if (depth > 3 || NameIs(name, u"rss") || NameIs(name, u"channel"))
        {
            return decision;
        }
        if (const ChannelField* field = FindField(kRssFields, name))
        {
            take(Use::ChannelText, field->field);
        }
        else if (NameIs(name, u"image"))
        {
            take(Use::Image);
        }
        else if (NameIs(name, u"item"))
        {
            take(Use::RssItem);
        }
        return decision;
    case Format::Rdf:
        // Rows without a depth reach into everything: the walk enters every element.
        if (NameIs(name, u"rdf:RDF") || NameIs(name, u"channel"))
        {
            return decision;
        }
        if (NameIs(name, u"dc:rights"))
        {
            take(Use::ChannelText, &CFeedChannel::copyright);
        }
        else if (const ChannelField* first = FindField(kRdfFirstOnly, name))
        {
            // At any depth other than 3, a title, link or description takes nothing, and because
            // of the else-if chain it is not looked up in the other tables either.
            if (depth == 3)
            {
                take(Use::FirstOnly, first->field);
            }
        }
        else if (const ChannelField* any = FindField(kRdfAnyDepth, name))
        {
            take(Use::ChannelText, any->field);
        }
        else if (NameIs(name, u"image") && depth == 2)
        {
            take(Use::Image);
        }
        else if (NameIs(name, u"item"))
        {
            take(Use::RdfItem);
        }
        return decision;
    case Format::Atom:
        if (NameIs(name, u"feed"))
        {
            return decision;
        }
        // Only the feed-level title, subtitle and link (depth 2) are taken; an entry's own are
        // left to FillAtomEntry through the entry's children.
        if (NameIs(name, u"title") || NameIs(name, u"subtitle") || NameIs(name, u"link"))
        {
            if (depth == 2)
            {
                take(NameIs(name, u"title")
                         ? Use::AtomTitle
                         : (NameIs(name, u"subtitle") ? Use::AtomSubtitle : Use::AtomLink));
            }
        }
        else if (const ChannelField* any = FindField(kAtomAnyDepth, name))
        {
            take(Use::ChannelText, any->field);
        }
        else if (NameIs(name, u"entry"))
        {
            take(Use::AtomEntry);
        }
        return decision;
    case Format::None:
        break;
    }
    decision.pass = true;
    return decision;
}

bool CFeedStreamWalk::WouldTake(const Piece& piece) const
{
    switch (piece.use)
    {
    case Use::FirstOnly:
        // Only the two kinds that are conditional on an empty field can be given up; every other
        // kind is one the tree walk would wait for.
        return (m_channel.*piece.field).IsEmpty();
    case Use::AtomLink:
        return m_channel.link.IsEmpty();
    default:
        return true;
    }
}

void CFeedStreamWalk::Apply(Piece& piece)
{
    const Element& element = piece.element;
    switch (piece.use)
    {
    case Use::ChannelText:
        m_channel.*piece.field = ToUtf8(element.text);
        break;
    case Use::FirstOnly:
        if ((m_channel.*piece.field).IsEmpty())
        {
            m_channel.*piece.field = ToUtf8(element.text);
        }
        break;
    case Use::Image:
        FillImage(element, m_channel);
        break;
    case Use::RssItem:
        // The item is appended when its piece is applied, not when it begins, so items come out in
        // the order they began, interleaved correctly with channel pieces.
        FillRssItem(element, m_items.emplace_back());
        break;
    case Use::RdfItem:
        FillRdfItem(element, m_items.emplace_back());
        break;
    case Use::AtomEntry:
        FillAtomEntry(element, m_items.emplace_back());
        break;
    case Use::AtomTitle:
        m_channel.title = ToUtf8(element.text);
        break;
    case Use::AtomSubtitle:
        m_channel.description = ToUtf8(element.text);
        // Example: title "News" and subtitle "Daily" give the title "News - Daily"; an Atom title
        // applied after this piece replaces the whole combined title.
        m_channel.title.Append(" - ");
        m_channel.title.Append(m_channel.description);
        break;
    case Use::AtomLink:
        // The first feed-level link that yields a value wins, whether from its text or its href; a
        // link with neither leaves the field empty, so a later link can still fill it.
        if (m_channel.link.IsEmpty())
        {
            m_channel.link = ToUtf8(element.text);
            if (m_channel.link.IsEmpty())
            {
                m_channel.link = ToUtf8(element.Attribute(u"href"));
            }
        }
        break;
    }
}

void CFeedStreamWalk::Flush()
{
    // A piece that began earlier and is still open holds back every later piece, even ended ones.
    // For example, an RDF item blocks the dc:date pieces inside it until the item ends, which
    // keeps the begin order.
    while (!m_pieces.empty() && m_pieces.front().ended)
    {
        Apply(m_pieces.front());
        m_heldBytes -= m_pieces.front().heldBytes;
        m_pieces.pop_front();
        // Raising the base keeps the indexes stored in frames and m_openPieces pointing at the
        // same pieces after the front is popped.
        ++m_piecesBase;
    }
}

void CFeedStreamWalk::Finish(bool brokeOff)
{
    // The tree walk stops for good at the first element it waits for that never came whole; an
    // open element it would only have walked into does not stop it.
    while (!m_pieces.empty())
    {
        Piece& piece = m_pieces.front();
        if (piece.ended)
        {
            Apply(piece);
        }
        else if (!brokeOff || WouldTake(piece))
        {
            break;
        }
        m_pieces.pop_front();
        ++m_piecesBase;
    }
    // Whatever is left (the first piece the tree walk would wait for, and everything after it) is
    // discarded, and all walk state is reset.
    m_pieces.clear();
    m_openPieces.clear();
    m_openChildren.clear();
    m_frames.clear();
    m_heldBytes = 0;
}

// ---- the parser's events ----

void CFeedStreamWalk::startElement(const XMLCh* const, const XMLCh* const, const XMLCh* const qname,
                                   const xercesc::Attributes& attrs)
{
    if (!m_rootSeen)
    {
        m_rootSeen = true;
        const std::u16string_view root(qname);
        // The root name is compared without regard to case. An unrecognised root leaves the format
        // None, so Visit is never called and nothing is taken, although frames are still kept.
        if (NameIsNoCase(root, u"rdf:RDF"))
        {
            m_format = Format::Rdf;
            // The RDF FirstOnly rule fills a field only while it is empty, so the channel's title,
            // link and description are cleared first.
            m_channel.title.Empty();
            m_channel.link.Empty();
            m_channel.description.Empty();
        }
        else if (NameIsNoCase(root, u"rss"))
        {
            m_format = Format::Rss;
        }
        else if (NameIsNoCase(root, u"feed"))
        {
            m_format = Format::Atom;
        }
    }
    const auto collectAttributes = [this, &attrs](Element& element, Piece& owner) {
        const XMLSize_t count = attrs.getLength();
        element.attributes.reserve(count);
        for (XMLSize_t i = 0; i < count; ++i)
        {
            const auto& [name, value] = element.attributes.emplace_back(attrs.getQName(i), attrs.getValue(i));
            // Each attribute's name and value bytes are counted against the piece that owns the
            // element.
            Hold(owner, (name.size() + value.size()) * sizeof(XMLCh));
        }
    };

    Frame frame;
    frame.entityLevel = m_entityLevel;
    // A direct child of the innermost open element, when that is a piece needed whole.
    if (!m_frames.empty() && m_frames.back().piece >= 0 && m_frames.back().entityLevel == m_entityLevel)
    {
        Piece& parent = PieceAt(m_frames.back().piece);
        if (parent.use == Use::Image || parent.use == Use::RssItem || parent.use == Use::RdfItem ||
            parent.use == Use::AtomEntry)
        {
            // Only one direct child of a piece is open at a time, so growing the children vector
            // never moves an Element that m_openChildren still points to. A deque does not move
            // existing pieces when one is appended.
            Element& child = parent.element.children.emplace_back();
            child.name = qname;
            collectAttributes(child, parent);
            frame.childOf = m_frames.back().piece;
            m_openChildren.emplace_back(&child, frame.childOf);
        }
    }
    // Children are collected above even inside a passed element, but Visit is only called when no
    // ancestor is passed.
    if (m_passedFrom == 0 && m_format != Format::None)
    {
        const int depth = static_cast<int>(m_frames.size()) + 1 + (m_countEntityLevels ? m_entityLevel : 0);
        const Decision decision = Visit(qname, depth);
        if (decision.take)
        {
            Piece& piece = m_pieces.emplace_back();
            piece.use = decision.use;
            piece.field = decision.field;
            piece.depth = depth;
            if (piece.use == Use::AtomLink)
            {
                // Only an Atom link keeps its own attributes, because of its href fallback; the
                // attributes of other taken elements are not read.
                collectAttributes(piece.element, piece);
            }
            // The piece's absolute index: the base plus its position in the deque.
            frame.piece = m_piecesBase + static_cast<long>(m_pieces.size()) - 1;
            m_openPieces.push_back(frame.piece);
        }
        frame.passed = decision.pass;
    }
    m_frames.push_back(frame);
    if (frame.passed)
    {
        // Records the 1-based depth of the passed element, so endElement can tell when that same
        // element closes.
        m_passedFrom = m_frames.size();
    }
}

void CFeedStreamWalk::endElement(const XMLCh* const, const XMLCh* const, const XMLCh* const)
{
    if (m_frames.empty())
    {
        return;
    }
    const Frame frame = m_frames.back();
    if (m_passedFrom == m_frames.size())
    {
        m_passedFrom = 0;
    }
    m_frames.pop_back();
    if (frame.childOf >= 0)
    {
        // Elements close in nesting order, so the last open child is this element.
        m_openChildren.pop_back();
    }
    if (frame.piece >= 0)
    {
        m_openPieces.pop_back();
        PieceAt(frame.piece).ended = true;
        Flush();
    }
}

void CFeedStreamWalk::characters(const XMLCh* const chars, const XMLSize_t length)
{
    const std::size_t bytes = length * sizeof(XMLCh);
    // Text goes to every open piece, nested ones included. A channel-text piece therefore gathers
    // the text of all its descendants, while whole-element pieces rely on their children instead.
    for (const long index : m_openPieces)
    {
        Piece& piece = PieceAt(index);
        switch (piece.use)
        {
        case Use::Image:
        case Use::RssItem:
        case Use::RdfItem:
        case Use::AtomEntry:
            break; // read from the children
        default:
            piece.element.text.append(chars, length);
            Hold(piece, bytes);
        }
    }
    // Every open direct child gathers the text of its own descendants too. The same characters are
    // counted once for each place they are stored, for example twice for a dc:date inside an RDF
    // item.
    for (const auto& [child, owner] : m_openChildren)
    {
        child->text.append(chars, length);
        Hold(PieceAt(owner), bytes);
    }
}

void CFeedStreamWalk::ignorableWhitespace(const XMLCh* const chars, const XMLSize_t length)
{
    characters(chars, length);
}

void CFeedStreamWalk::Hold(Piece& piece, std::size_t bytes)
{
    piece.heldBytes += bytes;
    m_heldBytes += bytes;
    if (m_reader != nullptr)
    {
        // The reader receives the running total after every addition.
        m_reader->SetHeldBytes(m_heldBytes);
    }
}

void CFeedStreamWalk::startEntity(const XMLCh* const)
{
    // The level is stored in each frame and added to depth when entity levels are counted.
    ++m_entityLevel;
}

void CFeedStreamWalk::endEntity(const XMLCh* const)
{
    --m_entityLevel;
}

// ---- items and the image ----

void CFeedStreamWalk::FillImage(const Element& element, CFeedChannel& channel)
{
    static constexpr ChannelField kFields[] = {
        {u"title", &CFeedChannel::imageTitle},   {u"url", &CFeedChannel::imageUrl},
        {u"link", &CFeedChannel::imageLink},     {u"width", &CFeedChannel::imageWidth},
        {u"height", &CFeedChannel::imageHeight}, {u"description", &CFeedChannel::imageDescription},
    };
    // Children not named in the table are ignored, and a repeated name keeps the last child's
    // text.
    for (const Element& child : element.children)
    {
        for (const ChannelField& entry : kFields)
        {
            if (NameIs(child.name, entry.name))
            {
                channel.*entry.field = ToUtf8(child.text);
                break;
            }
        }
    }
}

void CFeedStreamWalk::FillRssItem(const Element& element, CFeedItem& item)
{
    // "GUID" in upper case exactly: an element spelled "guid" is not read.
    static constexpr ItemField kFields[] = {
        {u"title", &CFeedItem::title},       {u"description", &CFeedItem::description},
        {u"link", &CFeedItem::link},         {u"author", &CFeedItem::author},
        {u"category", &CFeedItem::category}, {u"subject", &CFeedItem::subject},
        {u"GUID", &CFeedItem::guid},
    };
    for (const Element& child : element.children)
    {
        if (AssignItemText(kFields, child, item))
        {
            continue;
        }
        if (NameIs(child.name, u"pubDate"))
        {
            item.pubDate = NormalizeFeedDate(ToUtf8(child.text));
        }
        else if (NameIs(child.name, u"enclosure"))
        {
            AssignEnclosure(child, u"url", item);
        }
    }
    // Fallbacks in order: the link comes from the enclosure URL, then from the GUID; the title
    // comes from the subject, then from "Untitled"; a missing date becomes the current time.
    if (item.link.IsEmpty() && !item.enclosureUrl.IsEmpty())
    {
        item.link = item.enclosureUrl;
    }
    if (item.link.IsEmpty() && !item.guid.IsEmpty())
    {
        item.link = item.guid;
    }
    if (item.title.IsEmpty())
    {
        item.title = item.subject;
    }
    if (item.title.IsEmpty())
    {
        item.title = "Untitled";
    }
    if (item.pubDate.IsEmpty())
    {
        item.pubDate = NowAsSqlDateTime();
    }
    item.read = false;
}

void CFeedStreamWalk::FillRdfItem(const Element& element, CFeedItem& item)
{
    static constexpr ItemField kFields[] = {
        {u"title", &CFeedItem::title},
        {u"link", &CFeedItem::link},
        {u"dc:description", &CFeedItem::description},
        {u"description", &CFeedItem::description},
        {u"dc:creator", &CFeedItem::author},
        {u"dc:subject", &CFeedItem::subject},
        {u"subject", &CFeedItem::subject},
    };
    for (const Element& child : element.children)
    {
        // dc:date is checked only when no table row matched the child; description and
        // dc:description both write the description field, and the later child wins.
        if (!AssignItemText(kFields, child, item) && NameIs(child.name, u"dc:date"))
        {
            item.pubDate = NormalizeFeedDate(ToUtf8(child.text));
        }
    }
    if (item.pubDate.IsEmpty())
    {
        item.pubDate = NowAsSqlDateTime();
    }
    item.read = false;
}

void CFeedStreamWalk::FillAtomEntry(const Element& element, CFeedItem& item)
{
    static constexpr ItemField kFields[] = {
        {u"atom:title", &CFeedItem::title},         {u"title", &CFeedItem::title},
        {u"atom:summary", &CFeedItem::description}, {u"summary", &CFeedItem::description},
        {u"atom:author", &CFeedItem::author},       {u"author", &CFeedItem::author},
        {u"dc:subject", &CFeedItem::subject},       {u"subject", &CFeedItem::subject},
        {u"atom:content", &CFeedItem::content},     {u"content", &CFeedItem::content},
    };
    // The entry's date: when it was published, else when it was last updated (Atom 1.0), else
    // when it was modified (Atom 0.3), whatever their order in the entry.
    const std::u16string* published = nullptr;
    const std::u16string* updated = nullptr;
    const std::u16string* modified = nullptr;
    // The date pointers point at text inside the children of the const element, which stays
    // unchanged until the loop below has read them.
    for (const Element& child : element.children)
    {
        if (AssignItemText(kFields, child, item))
        {
            continue;
        }
        const std::u16string& name = child.name;
        if (NameIs(name, u"published") || NameIs(name, u"atom:published"))
        {
            published = &child.text;
        }
        else if (NameIs(name, u"updated") || NameIs(name, u"atom:updated"))
        {
            updated = &child.text;
        }
        else if (NameIs(name, u"modified") || NameIs(name, u"atom:modified"))
        {
            modified = &child.text;
        }
        else if (NameIs(name, u"category"))
        {
            // An Atom category carries its value in the term attribute, not in its text.
            item.category = ToUtf8(child.Attribute(u"term"));
        }
        else if (NameIs(name, u"atom:link") || NameIs(name, u"link"))
        {
            const std::u16string& rel = child.Attribute(u"rel");
            // The rel value is compared without regard to case; links with other rel values, such
            // as "self", are ignored.
            if (NameIsNoCase(rel, u"enclosure"))
            {
                AssignEnclosure(child, u"href", item);
            }
            // A link without a rel points at the entry itself, exactly like rel="alternate".
            else if ((rel.empty() || NameIsNoCase(rel, u"alternate")) && item.link.IsEmpty())
            {
                item.link = ToUtf8(child.text);
                if (item.link.IsEmpty())
                {
                    item.link = ToUtf8(child.Attribute(u"href"));
                }
            }
        }
    }
    // The candidates are tried in priority order, not in document order. For example, an empty
    // published element together with a filled updated element gives the updated text.
    for (const std::u16string* date : {published, updated, modified})
    {
        // An empty element counts as none, as an empty text did.
        const CUtf8String text = date != nullptr ? ToUtf8(*date) : CUtf8String();
        if (!text.IsEmpty())
        {
            item.pubDate = NormalizeFeedDate(text);
            break;
        }
    }
    if (item.pubDate.IsEmpty())
    {
        item.pubDate = NowAsSqlDateTime();
    }
    item.read = false;
}
