#pragma once

// The frame's timers behind the engine's timer port: the download scheduler arms timer 2
// from its starter thread, so arming and killing from another thread is handed to the UI thread,
// where the window layer's driver owns the real timers.

#include "downloads/IDownloadTimerPort.h"

#include <map>
#include <mutex>

class CFrameMessageRouter;
class ITimerDriver;

class CFrameTimers final : public IDownloadTimerPort
{
public:
    explicit CFrameTimers(CFrameMessageRouter& router);

    // UI thread; null stops nothing and arms nothing (tests without a window).
    void SetDriver(ITimerDriver* driver);

    // Any thread. The id itself (the timer is armed on the UI thread when called elsewhere); 0 for
    // id 0 or a period of 0.
    unsigned long SetTimer(unsigned id, unsigned long milliseconds) override;
    bool KillTimer(unsigned id) override;
    void KillAll();

    // The period a timer is armed with; 0 when it is not armed.
    unsigned long GetPeriod(unsigned id) const;

private:
    // On the driver: 0 stops the timer.
    void Apply(unsigned id, unsigned long milliseconds);
    // Applied at once on the UI thread, else handed to it; false once the frame has shut down.
    bool ApplyOnUiThread(unsigned id, unsigned long milliseconds);

    CFrameMessageRouter& m_router;
    ITimerDriver* m_driver = nullptr;
    mutable std::mutex m_lock;
    std::map<unsigned, unsigned long> m_armed;
};
