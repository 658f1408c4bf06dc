#pragma once

// The main frame's status bar: five panes (the message, then the caps, num, scroll and extended
// indicators) and, in pane 4, the state image of the page's feeds.

#include "foundation/text/CUtf8String.h"

// The state image's index and the one rule for changing it: indexes outside 0..2 and the current
// index change nothing (and nothing is repainted). The bar starts with image 1.
class CStateImage
{
public:
    static constexpr int kCount = 3;
    int Get() const { return m_index; }
    // True when the index changed.
    bool Set(int index)
    {
        if (index == m_index || index < 0 || index >= kCount)
            return false;
        m_index = index;
        return true;
    }

private:
    int m_index = 1;
};

class IStatusBarPort
{
public:
    static constexpr int kPaneCount = 5;
    static constexpr int kMessagePane = 0;
    static constexpr int kStatePane = 4;

    virtual ~IStatusBarPort() = default;

    virtual void SetPaneText(int pane, const CUtf8String& text) = 0;
    virtual CUtf8String GetPaneText(int pane) const = 0;
    // 0: the page has feeds, 1: none (the initial picture), 2: the page reported none yet.
    // Indexes outside 0..2 and the current index change nothing.
    virtual void SetStateImage(int index) = 0;
    virtual int GetStateImage() const = 0;
};
