#include "web/CVersionFileTask.h"

#include "foundation/messaging/FrameMessages.h"
#include "foundation/transfer/CUrlTransfer.h"
#include "web/WebLoginFetch.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

// What the thread runs. It is shared between the task and the thread, and the thread holds its own
// reference while it runs, so the task may go away first.
class CVersionFileTask::CFetchJob final : public CRunnable
{
public:
    CFetchJob(const CUtf8String& url, const CDiskFile& target, IFrameMessagePort* port)
        : m_url(url), m_target(target), m_port(port)
    {
    }

    // Hands the job a reference to itself for the thread to take; cleared when no thread starts.
    void SetSelf(std::shared_ptr<CFetchJob> self)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_self = std::move(self);
    }

    void Run() override
    {
        std::shared_ptr<CFetchJob> keepAlive;
        bool cancelled;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            keepAlive = std::move(m_self);
            cancelled = m_cancelled;
        }
        // The update check runs in the background: it never prompts for credentials. A failed
        // fetch keeps nothing, not even the part of a file a time-out cut short.
        const bool fetched = !cancelled &&
                             DownloadWithLogin(m_url, m_target, DefaultFetchTimeout(), /*headersOut=*/nullptr,
                                               /*withLogin=*/false, kNeverPrompt) &&
                             CDiskFile::GetFileSizeOfPath(m_target.GetPath().GetString()) > 0;
        if (!fetched && !cancelled)
            CUrlTransfer::DeleteDownload(m_target);
        {
            // Posting under the lock is what lets Cancel promise that no post is in progress.
            std::lock_guard<std::mutex> hold(m_lock);
            if (!m_cancelled && m_port != nullptr)
                m_port->Post(FrameMessages::WM_APP_VERSION_CHECKED, fetched ? 1 : 0);
            m_finished = true;
        }
        m_changed.notify_all();
    }

    void Cancel()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_cancelled = true;
    }

    bool WaitFinished(unsigned milliseconds)
    {
        std::unique_lock<std::mutex> hold(m_lock);
        return m_changed.wait_for(hold, std::chrono::milliseconds(milliseconds),
                                  [this] { return m_finished; });
    }

private:
    const CUtf8String m_url;
    const CDiskFile m_target;
    IFrameMessagePort* const m_port;

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::shared_ptr<CFetchJob> m_self;
    bool m_cancelled = false;
    bool m_finished = false;
};

CVersionFileTask::CVersionFileTask(const CUtf8String& url, const CDiskFile& target, IFrameMessagePort* port)
    : m_job(std::make_shared<CFetchJob>(url, target, port)), m_thread(m_job.get(), 0), m_started(false)
{
    m_thread.SetName("version check");
    m_job->SetSelf(m_job);
    m_started = m_thread.Start();
    if (!m_started)
        m_job->SetSelf(nullptr);
}

CVersionFileTask::~CVersionFileTask()
{
    Cancel();
    Join(kShutdownWaitMilliseconds);
    // A fetch still running is left to end on its own: the thread object detaches it.
}

void CVersionFileTask::Cancel()
{
    m_job->Cancel();
}

bool CVersionFileTask::Join(unsigned milliseconds)
{
    if (!m_thread.HasHandle())
        return true;
    if (!m_job->WaitFinished(milliseconds))
        return false;
    // The job is past its last step; joining the thread only waits for it to return.
    m_thread.Join();
    return true;
}
