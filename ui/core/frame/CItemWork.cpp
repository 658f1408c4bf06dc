/*
 * Builds three separate work queues on one UI call, and closes, joins and counts them together.
 */
#include "ui/core/frame/CItemWork.h"

#include "foundation/desktop/DesktopUtilities.h"
#include "foundation/files/CDiskFile.h"

#include <algorithm>
#include <chrono>

CUtf8String GetProgramTemplateFolder()
{
    return CDiskFile(GetAppFolder().GetString(), "template").GetPath();
}

CItemWork::CItemWork(const CFrameWorkQueue::UiCall& toUi)
    : m_pages(toUi), m_writes(toUi), m_transfers(toUi), m_templateFolder(GetProgramTemplateFolder())
{
}

void CItemWork::Close()
{
    m_pages.Close();
    m_writes.Close();
    m_transfers.Close();
}

bool CItemWork::Join(unsigned milliseconds)
{
    // One deadline is shared by all lanes. With 100 ms, if pages take 70, writes and transfers
    // share the 30 left.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    bool ended = true;
    for (CFrameWorkQueue* lane : {&m_pages, &m_writes, &m_transfers})
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Negative time left is clamped to 0, so a late lane is only checked; the && still joins
        // every lane after one fails.
        ended = lane->Join(static_cast<unsigned>(std::max<long long>(0, left.count()))) && ended;
    }
    return ended;
}

std::size_t CItemWork::GetPendingCount() const
{
    return m_pages.GetPendingCount() + m_writes.GetPendingCount() + m_transfers.GetPendingCount();
}
