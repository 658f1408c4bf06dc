#pragma once

// Real timers for the frame, on the UI thread: the window layer's event-loop timers.

class ITimerDriver
{
public:
    virtual ~ITimerDriver() = default;
    // (Re-)arms timer `id` to fire every `milliseconds`; false when it cannot.
    virtual bool Start(unsigned id, unsigned long milliseconds) = 0;
    virtual void Stop(unsigned id) = 0;
};
