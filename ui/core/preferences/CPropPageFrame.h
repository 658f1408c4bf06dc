#pragma once

// The frame a tree property sheet shows its pages in, without a toolkit: a caption band (the page's
// title with its icon) above the page and, where a tree node has no page, a message centred in the
// page area. The window layer draws it; this holds what it draws and where.

#include "foundation/text/CUtf8String.h"

struct CFrameRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const CFrameRect& other) const
    {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
};

class CPropPageFrame
{
public:
    // Told whenever something drawn changed (the window repaints).
    class IInvalidate
    {
    public:
        virtual ~IInvalidate() = default;
        virtual void Invalidate() = 0;
    };

    virtual ~CPropPageFrame() = default;

    void SetWindow(IInvalidate* window) { m_window = window; }

    void ShowCaption(bool show);
    bool IsCaptionShown() const { return m_showCaption; }
    void SetCaptionHeight(int height);
    int GetCaptionHeight() const { return m_captionHeight; }
    // The icon is an index into the sheet's page images; -1 for none.
    void SetCaption(const CUtf8String& text, int icon = -1);
    const CUtf8String& GetCaptionText() const { return m_captionText; }
    int GetCaptionIcon() const { return m_captionIcon; }
    void SetMessageText(const CUtf8String& text);
    const CUtf8String& GetMessageText() const { return m_messageText; }

    // The caption band: the top of the client area, caption height high, while the caption is shown
    // (else empty). The page area: the rest of the client area.
    CFrameRect CalcCaptionArea(const CFrameRect& client) const;
    CFrameRect CalcPageArea(const CFrameRect& client) const;
    // Whether the message is drawn: only a text that is not empty.
    bool HasMessage() const { return !m_messageText.IsEmpty(); }

private:
    void Changed();

    IInvalidate* m_window = nullptr;
    bool m_showCaption = false;
    int m_captionHeight = 0;
    CUtf8String m_captionText;
    int m_captionIcon = -1;
    CUtf8String m_messageText;
};
