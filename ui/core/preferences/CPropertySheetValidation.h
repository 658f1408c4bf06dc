#pragma once

// When a property sheet's page may be left. Choosing another page asks the page in front, which may
// refuse and say why. OK asks every page, in order and silently; the first that refuses comes to
// the front and says why, and the sheet stays open. Only when every page has agreed (and taken its
// controls' values) does the sheet close with OK, for its owner to write the pages back.

#include "ui/core/preferences/IPropertySheetPage.h"

#include <functional>
#include <vector>

class CPropertySheetValidation
{
public:
    // Brings a page (by its index) to the front without asking the page in front.
    using ShowPage = std::function<void(int page)>;

    // Pages in order; not owned, they must outlive the checks.
    void AddPage(IPropertySheetPage* page) { m_pages.push_back(page); }

    // The OK button: true when the sheet may close with OK.
    bool TryOk(const ShowPage& showPage);
    // Another page is chosen while the page `page` is in front (-1: a node without a page, which is
    // always left): whether the change may happen. While the page is telling the user why it
    // refuses, a change asked again is let through without asking it twice.
    bool MayLeave(int page);

private:
    std::vector<IPropertySheetPage*> m_pages;
    bool m_asking = false;
};
