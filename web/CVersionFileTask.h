#pragma once

// The update check's background fetch: fetches the version file from the update host into a target
// file on its own thread and then posts WM_APP_VERSION_CHECKED to the frame, with wParam 1 when the
// file came and is not empty, else 0. The message carries nothing else: the frame reads the file
// itself.
//
// The owner holds the task and may Cancel it at any time: from then on it posts nothing. Destroying
// the task cancels it and waits a bounded time for the fetch; a fetch that still hangs then runs on
// detached, keeping only its own state alive, and never touches the task or the port again.

#include "foundation/files/CDiskFile.h"
#include "foundation/messaging/IFrameMessagePort.h"
#include "foundation/system/CSysThread.h"
#include "foundation/text/CUtf8String.h"

#include <memory>

class CVersionFileTask final
{
public:
    // How long destruction waits for a running fetch.
    static constexpr unsigned kShutdownWaitMilliseconds = 2000;

    // Starts the fetch at once. `port` may be null (nothing is posted); otherwise it must stay valid
    // until the task is cancelled or destroyed.
    CVersionFileTask(const CUtf8String& url, const CDiskFile& target, IFrameMessagePort* port);
    ~CVersionFileTask();
    CVersionFileTask(const CVersionFileTask&) = delete;
    CVersionFileTask& operator=(const CVersionFileTask&) = delete;

    // False when no thread could be started: nothing is fetched and nothing posted.
    bool IsStarted() const { return m_started; }
    // After this returns the task posts nothing, and no post is in progress.
    void Cancel();
    // Waits up to `milliseconds` for the fetch to end; true when it has (or never started).
    bool Join(unsigned milliseconds);

private:
    class CFetchJob;

    std::shared_ptr<CFetchJob> m_job;
    CSysThread m_thread;
    bool m_started;
};
