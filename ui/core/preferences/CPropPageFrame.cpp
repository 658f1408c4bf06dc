/*
 * Holds the caption and message of the page frame and splits a client rectangle into a caption
 * band and a page area; every setter calls Changed, so an attached window repaints.
 */
#include "ui/core/preferences/CPropPageFrame.h"

#include <algorithm>

void CPropPageFrame::ShowCaption(bool show)
{
    m_showCaption = show;
    Changed();
}

void CPropPageFrame::SetCaptionHeight(int height)
{
    m_captionHeight = std::max(0, height);
    Changed();
}

void CPropPageFrame::SetCaption(const CUtf8String& text, int icon)
{
    m_captionText = text;
    m_captionIcon = icon;
    Changed();
}

void CPropPageFrame::SetMessageText(const CUtf8String& text)
{
    m_messageText = text;
    Changed();
}

CFrameRect CPropPageFrame::CalcCaptionArea(const CFrameRect& client) const
{
    if (!m_showCaption)
        return CFrameRect{client.x, client.y, client.width, 0};
    // The band never exceeds the client: a caption height of 40 in a client 30 high gives a band
    // of 30 and a page area 0 high.
    return CFrameRect{client.x, client.y, client.width, std::min(m_captionHeight, client.height)};
}

CFrameRect CPropPageFrame::CalcPageArea(const CFrameRect& client) const
{
    const int band = CalcCaptionArea(client).height;
    return CFrameRect{client.x, client.y + band, client.width, client.height - band};
}

void CPropPageFrame::Changed()
{
    if (m_window != nullptr)
        m_window->Invalidate();
}
