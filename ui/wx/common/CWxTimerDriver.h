#pragma once

// The frame's timers on the event loop: one wxTimer per timer number, calling back on the UI thread.

#include "ui/core/common/ITimerDriver.h"

#include <wx/timer.h>

#include <functional>
#include <map>
#include <memory>

class CWxTimerDriver final : public ITimerDriver
{
public:
    using Fired = std::function<void(unsigned id)>;

    explicit CWxTimerDriver(Fired fired) : m_fired(std::move(fired)) {}
    CWxTimerDriver(const CWxTimerDriver&) = delete;
    CWxTimerDriver& operator=(const CWxTimerDriver&) = delete;
    ~CWxTimerDriver() override;

    bool Start(unsigned id, unsigned long milliseconds) override;
    void Stop(unsigned id) override;

private:
    class CTimer final : public wxTimer
    {
    public:
        CTimer(const Fired& fired, unsigned id) : m_fired(fired), m_id(id) {}
        void Notify() override { m_fired(m_id); }

    private:
        const Fired& m_fired;
        unsigned m_id;
    };

    Fired m_fired;
    std::map<unsigned, std::unique_ptr<CTimer>> m_timers;
};
