#pragma once

// The main window's browser pane: the web browser frame with its bars and HTML view.

#include "ui/wx/browser/CWebBrowserFrame.h"

class CWxBrowserPane final : public CWebBrowserFrame
{
public:
    using CWebBrowserFrame::CWebBrowserFrame;
};
