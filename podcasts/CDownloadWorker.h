#pragma once

// Runs one step of one item's download on a thread of its own, on its own copy of the item.
//
// The manager keeps every live worker in a table (shared ownership); the worker leaves the table at
// the end of Run and is destroyed with its thread object there, once. Stop only raises the stop
// flag, which ends the transfer, and gives the semaphore slot back; the slot is given back exactly
// once whoever gets there first.

#include "downloads/CTransferItem.h"
#include "foundation/system/CRunnable.h"
#include "foundation/text/CUtf8String.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class CDownloadManager;
class CSysSemaphore;
class CSysThread;

class CDownloadWorker : public CRunnable, public std::enable_shared_from_this<CDownloadWorker>
{
public:
    // `slot`: a semaphore slot already taken for this worker, or null.
    CDownloadWorker(const CTransferItem& item, CDownloadManager* manager, CSysSemaphore* slot);
    ~CDownloadWorker() override;
    CDownloadWorker(const CDownloadWorker&) = delete;
    CDownloadWorker& operator=(const CDownloadWorker&) = delete;

    void Run() override;
    // Called by the manager under its lock.
    virtual void Stop();

    // Makes the thread object; false when it cannot be made. StartThread then starts it.
    bool CreateThread();
    bool StartThread();
    bool IsStopped() const { return m_stop.load(); }
    const CTransferItem& GetItem() const { return m_item; }
    // Gives the semaphore slot back unless that happened already.
    void ReleaseSlot();

    // The post-process command's argument vector: the command split at blanks (double quotes
    // group, and are dropped), then "%f" and "%n" replaced inside each argument. Empty when
    // nothing is left.
    static std::vector<std::string>
    BuildPostProcessArguments(const CUtf8String& command, const CUtf8String& file, const CUtf8String& label);

private:
    CTransferItem m_item;
    CDownloadManager* m_manager;
    std::unique_ptr<CSysThread> m_thread;
    CSysSemaphore* m_semaphore;
    std::atomic<bool> m_slotHeld;
    std::atomic<bool> m_stop{false};
};
