/*
 * Keeps the armed ids and periods in a locked map that any thread may use, and touches the driver
 * only on the UI thread, handing calls from other threads to the router.
 */
#include "ui/core/frame/CFrameTimers.h"

#include "ui/core/common/ITimerDriver.h"
#include "ui/core/frame/CFrameMessageRouter.h"

CFrameTimers::CFrameTimers(CFrameMessageRouter& router) : m_router(router) {}

void CFrameTimers::SetDriver(ITimerDriver* driver)
{
    m_driver = driver;
}

void CFrameTimers::Apply(unsigned id, unsigned long milliseconds)
{
    if (m_driver == nullptr)
        return;
    if (milliseconds == 0)
        m_driver->Stop(id);
    else
        m_driver->Start(id, milliseconds);
}

bool CFrameTimers::ApplyOnUiThread(unsigned id, unsigned long milliseconds)
{
    if (!m_router.IsUiThread())
        return m_router.CallOnUiThread([this, id, milliseconds]() { Apply(id, milliseconds); });
    Apply(id, milliseconds);
    return true;
}

unsigned long CFrameTimers::SetTimer(unsigned id, unsigned long milliseconds)
{
    if (id == 0 || milliseconds == 0)
        return 0;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Recorded first, so GetPeriod reports it at once; arming an id that is already armed
        // replaces its period.
        m_armed[id] = milliseconds;
    }
    return ApplyOnUiThread(id, milliseconds) ? id : 0;
}

bool CFrameTimers::KillTimer(unsigned id)
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_armed.erase(id) == 0)
            return false;
    }
    // The id has already left the map, so the kill counts even if the hand-off fails.
    ApplyOnUiThread(id, 0);
    return true;
}

void CFrameTimers::KillAll()
{
    std::map<unsigned, unsigned long> armed;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        armed.swap(m_armed);
    }
    // Applied without the hand-off, so this runs on the UI thread; the swap empties the map before
    // any driver call.
    for (const auto& entry : armed)
        Apply(entry.first, 0);
}

unsigned long CFrameTimers::GetPeriod(unsigned id) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    const auto found = m_armed.find(id);
    return found == m_armed.end() ? 0 : found->second;
}
