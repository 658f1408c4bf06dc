#pragma once

// The frame's timers as the download scheduler needs them. The window layer arms real timers;
// tests record what was asked.
class IDownloadTimerPort
{
public:
    virtual ~IDownloadTimerPort() = default;
    // Arms (or re-arms) timer `id` to fire after `milliseconds`; the timer's id, 0 on failure.
    virtual unsigned long SetTimer(unsigned id, unsigned long milliseconds) = 0;
    virtual bool KillTimer(unsigned id) = 0;
};
