#include "feeds/CPageFetchTask.h"

#include "foundation/markup/CMarkupHandler.h"
#include "foundation/markup/CMarkupParser.h"
#include "foundation/transfer/CUrlTransfer.h"
#include "web/CLoginFormFinder.h"
#include "web/WebLoginFetch.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

namespace
{

const char kLineEnd[] = "\r\n";

// Collects what an offline copy of a page keeps: head information (meta and link lines, the base
// address) and the tags and text of the body and style sections, without scripts.
class CHeadRewriteSink : public CMarkupHandler
{
public:
    void OnStartTag(const CUtf8String& tagName, CMarkupParser* parser, bool* cancel) override;
    void OnEndTag(const CUtf8String& tagName, CMarkupParser* parser, bool* cancel) override;
    void OnText(const CUtf8String& text, CMarkupParser* parser, bool* cancel) override;

    CUtf8String m_content;
    CUtf8String m_metaLines;
    CUtf8String m_linkLines;
    CUtf8String m_baseHref;
    bool m_insideBody = false;
    bool m_insideScript = false;
    bool m_collecting = true;
    bool m_insideStyle = false;

private:
    bool Keeps() const { return m_collecting && (m_insideBody || m_insideStyle); }
};

void CHeadRewriteSink::OnStartTag(const CUtf8String& tagName, CMarkupParser* parser, bool*)
{
    const CMarkupAttributeMap& attributes = parser->GetAttributes();
    const CUtf8String& raw = parser->GetRawAttributeText();
    if (tagName.EqualsNoCase("base"))
    {
        const CUtf8String* href = attributes.Find("href");
        if (href != nullptr && m_baseHref.IsEmpty())
        {
            m_baseHref = *href;
            if (!m_baseHref.EndsWith("/"))
                m_baseHref.Append("/");
        }
    }
    else if (tagName.EqualsNoCase("meta") && attributes.Contains("http-equiv"))
        m_metaLines << "<meta " << raw << kLineEnd;
    else if (tagName.EqualsNoCase("link") && attributes.Contains("rel"))
        m_linkLines << "<link " << raw << kLineEnd;
    else if (tagName.EqualsNoCase("script"))
    {
        m_insideScript = true;
        m_collecting = false;
        return;
    }
    else if (tagName.EqualsNoCase("body"))
        m_insideBody = true;
    else if (tagName.EqualsNoCase("style"))
        m_insideStyle = true;

    if (!Keeps())
        return;
    m_content << "<";
    if (!raw.StartsWith(tagName))
    {
        m_content << tagName;
        // A tag without attributes has no raw text, and so no closing ">" of its own.
        m_content << (raw.IsEmpty() ? ">" : " ");
    }
    m_content << raw << kLineEnd;
}

void CHeadRewriteSink::OnEndTag(const CUtf8String& tagName, CMarkupParser* parser, bool*)
{
    if (tagName.EqualsNoCase("script"))
    {
        m_insideScript = false;
        m_collecting = true;
        return;
    }
    // A self-closed tag ("<br/>") has been written as a start tag; "</br>" would be a second break.
    if (Keeps() && parser->GetRawAttributeText().IsEmpty())
        m_content << "</" << tagName << ">" << kLineEnd;
    if (tagName.EqualsNoCase("body"))
        m_insideBody = false;
    else if (tagName.EqualsNoCase("style"))
        m_insideStyle = false;
}

void CHeadRewriteSink::OnText(const CUtf8String& text, CMarkupParser*, bool*)
{
    if (Keeps())
        m_content << text << kLineEnd;
}

// An address inside a double-quoted attribute: it must not be able to end the attribute or the tag.
CUtf8String QuotedAttributeText(const CUtf8String& text)
{
    CUtf8String out(text);
    out.Replace("\"", "&quot;");
    out.Replace("<", "&lt;");
    out.Replace(">", "&gt;");
    return out;
}

bool WriteWholeFile(const CDiskFile& path, const CUtf8String& text)
{
    CDiskFile file(path.GetPath().GetString(), CDiskFile::kModeWrite);
    if (!file.Open())
        return false;
    unsigned count = text.GetLength();
    const bool written = file.Write(text.GetString(), &count) && count == text.GetLength();
    return file.Close() && written;
}

// A new, empty, hidden file beside `target`, created exclusively so that nothing else (no symbolic
// link) can stand at its name. Empty path on failure.
CUtf8String CreateSiblingTempFile(const CDiskFile& target)
{
    CUtf8String folder;
    target.GetDirectory(folder);
    CUtf8String name(".");
    name << target.GetFileName() << ".XXXXXX";
    CDiskFile temp(folder.GetString(), name.GetString());
    std::string path(temp.GetPath().GetString());
    const int fd = ::mkstemp(path.data());
    if (fd < 0)
        return CUtf8String();
    // mkstemp makes the file private; an archived page is an ordinary file.
    ::fchmod(fd, 0644);
    ::close(fd);
    return CUtf8String(path.c_str());
}

} // namespace

CPageFetchTask::CPageFetchTask(const CUtf8String& url, const CDiskFile& target, bool rewrite)
    : m_rewrite(rewrite), m_url(url), m_target(target), m_cancelled(false), m_succeeded(false)
{
}

void CPageFetchTask::Run()
{
    m_succeeded = false;
    const CUtf8String temp = CreateSiblingTempFile(m_target);
    if (temp.IsEmpty())
        return;
    const CDiskFile file(temp.GetString());
    // Bounded in time as a feed is (and in size by the fetch itself): a trickling server must not
    // hold one of the pool's few slots for the whole run.
    bool ok =
        DownloadWithLogin(m_url, file, DefaultFetchTimeout(), nullptr, /*withLogin=*/false, kNeverPrompt);
    if (ok && m_rewrite && !m_cancelled && file.GetSize() <= static_cast<std::int64_t>(kMaxRewriteBytes))
        ok = RewritePage(file, m_url);
    // The rename replaces whatever stands at the target's name (a link too), never writes through it.
    if (ok && !m_cancelled && ::rename(temp.GetString(), m_target.GetPath().GetString()) == 0)
    {
        m_succeeded = true;
        return;
    }
    CUrlTransfer::DeleteDownload(file);
}

bool CPageFetchTask::RewritePage(const CDiskFile& file, const CUtf8String& url)
{
    auto sink = std::make_unique<CHeadRewriteSink>();
    CHeadRewriteSink* collected = sink.get();
    CMarkupParser parser;
    parser.SetHandler(sink.release());
    CDiskFile source(file.GetPath().GetString());
    if (!source.Exists())
        return false;
    parser.ParseFile(source);

    CUtf8String base(collected->m_baseHref);
    if (base.IsEmpty())
    {
        CFormFinderSink page;
        page.SetBaseUrl(url);
        base = page.GetBaseUrl();
    }
    CUtf8String text(collected->m_metaLines);
    text << "<base href=\"" << QuotedAttributeText(base) << "\">" << kLineEnd;
    text << collected->m_linkLines << collected->m_content;
    return WriteWholeFile(file, text);
}
