/*
 * Keeps one repeating wxTimer per timer id, created on the id's first start and reused after that,
 * each firing the driver's shared callback with its own id.
 */
#include "ui/wx/common/CWxTimerDriver.h"

#include <climits>

CWxTimerDriver::~CWxTimerDriver()
{
    for (auto& timer : m_timers)
        timer.second->Stop();
}

bool CWxTimerDriver::Start(unsigned id, unsigned long milliseconds)
{
    // The clamps in front of the timers keep every period within an int.
    if (milliseconds == 0 || milliseconds > static_cast<unsigned long>(INT_MAX))
        return false;
    // operator[] inserts an empty slot for a new id, which the next line fills.
    std::unique_ptr<CTimer>& timer = m_timers[id];
    if (!timer)
        timer = std::make_unique<CTimer>(m_fired, id);
    return timer->Start(static_cast<int>(milliseconds), wxTIMER_CONTINUOUS);
}

void CWxTimerDriver::Stop(unsigned id)
{
    const auto found = m_timers.find(id);
    if (found != m_timers.end())
        found->second->Stop();
}
