#include "feeds/CPageFetchTask.h"

#include "foundation/markup/CMarkupHandler.h"
#include "foundation/markup/CMarkupParser.h"
#include "foundation/system/CSysThread.h"
#include "foundation/transfer/CUrlTransfer.h"
#include "web/CLoginFormFinder.h"
#include "web/WebLoginFetch.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <vector>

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

// The worker body shared by every pool thread, and the queue it drains.
class CPageFetchPool : public CRunnable
{
public:
    bool Queue(std::unique_ptr<CPageFetchTask> task);
    void CancelAll();
    bool WaitAll(unsigned milliseconds);
    void AcceptNewTasks();
    void Run() override;

private:
    std::mutex m_mutex;
    std::condition_variable m_idle;
    std::deque<std::unique_ptr<CPageFetchTask>> m_queue;
    std::vector<CPageFetchTask*> m_running;
    std::set<std::string> m_targets; // of the queued and running tasks
    int m_workers = 0;
    bool m_closed = false;
};

// Never destroyed: a worker that outlived WaitAll's bound at exit may still be leaving it.
CPageFetchPool& Pool()
{
    static CPageFetchPool* pool = new CPageFetchPool;
    return *pool;
}

bool CPageFetchPool::Queue(std::unique_ptr<CPageFetchTask> task)
{
    std::lock_guard lock(m_mutex);
    const std::string target(task->GetTarget().GetPath().GetString());
    if (m_closed || m_queue.size() >= CPageFetchTask::kMaxQueuedTasks || m_targets.count(target) != 0)
        return false;
    m_targets.insert(target);
    m_queue.push_back(std::move(task));
    if (m_workers >= CPageFetchTask::kMaxConcurrentFetches)
        return true;
    // Starting under the lock is safe: Start waits only until the thread runs, not for the lock.
    CSysThread thread(this, 0);
    thread.SetName("page fetch");
    if (thread.Start())
    {
        ++m_workers; // the thread cannot look before the lock is released
        return true;
    }
    if (m_workers > 0)
        return true; // a running worker will take it
    m_queue.pop_back();
    m_targets.erase(target);
    return false;
}

void CPageFetchPool::Run()
{
    for (;;)
    {
        std::unique_ptr<CPageFetchTask> task;
        {
            std::lock_guard lock(m_mutex);
            if (m_queue.empty())
            {
                --m_workers;
                m_idle.notify_all();
                return;
            }
            task = std::move(m_queue.front());
            m_queue.pop_front();
            m_running.push_back(task.get());
        }
        task->Run();
        std::lock_guard lock(m_mutex);
        m_running.erase(std::find(m_running.begin(), m_running.end(), task.get()));
        m_targets.erase(task->GetTarget().GetPath().GetString());
    }
}

void CPageFetchPool::CancelAll()
{
    std::lock_guard lock(m_mutex);
    m_closed = true;
    for (const auto& task : m_queue)
        m_targets.erase(task->GetTarget().GetPath().GetString());
    m_queue.clear();
    for (CPageFetchTask* task : m_running)
        task->Cancel();
}

bool CPageFetchPool::WaitAll(unsigned milliseconds)
{
    std::unique_lock lock(m_mutex);
    return m_idle.wait_for(lock, std::chrono::milliseconds(milliseconds),
                           [this] { return m_workers == 0 && m_queue.empty(); });
}

void CPageFetchPool::AcceptNewTasks()
{
    std::lock_guard lock(m_mutex);
    m_closed = false;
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

bool CPageFetchTask::Start(const CUtf8String& url, const CDiskFile& target, bool rewrite)
{
    return Pool().Queue(std::make_unique<CPageFetchTask>(url, target, rewrite));
}

void CPageFetchTask::CancelAll()
{
    Pool().CancelAll();
}

bool CPageFetchTask::WaitAll(unsigned milliseconds)
{
    return Pool().WaitAll(milliseconds);
}

void CPageFetchTask::AcceptNewTasks()
{
    Pool().AcceptNewTasks();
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
