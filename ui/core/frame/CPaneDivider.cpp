/*
 * Places a splitter divider at each layout, recording a user's move as a share of the splitter so
 * that later resizes keep that share.
 */
#include "ui/core/frame/CPaneDivider.h"

#include <algorithm>
#include <cstdint>

int CPaneDivider::Place(int shown, int size)
{
    if (m_placedSize > 0 && shown != m_placed)
    {
        m_userPosition = shown;
        m_userSize = m_placedSize;
    }
    if (size <= 0)
        return shown;
    const std::int64_t part = m_userSize > 0 ? m_userPosition : kDefaultPercent;
    const std::int64_t whole = m_userSize > 0 ? m_userSize : 100;
    const int room = std::min(kMinPaneSize, size / 2);
    // Size 800 at 25% gives 200, within [40, 760]; size 60 gives room 30, so 15 is raised to 30.
    const int position = std::clamp(static_cast<int>(size * part / whole), room, size - room);
    m_placed = position;
    m_placedSize = size;
    return position;
}

void CPaneDivider::Placed(int position)
{
    if (m_placedSize > 0)
        m_placed = position;
}
