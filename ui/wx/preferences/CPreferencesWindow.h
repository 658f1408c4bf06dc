#pragma once

// The Preferences sheet on the screen for one showing: the tree property sheet with the page
// windows of a CPreferences, and the port through which the frame's handlers show it.

#include "ui/core/preferences/IPreferencesSheetPort.h"
#include "ui/wx/preferences/CTreePropSheet.h"
#include "ui/wx/preferences/CWxPrefPage.h"

#include <memory>
#include <vector>

class CPreferencesWindow
{
public:
    // Builds the sheet's windows over `parent` with the page at `activePage` in front; not shown.
    CPreferencesWindow(CPreferences& preferences, int activePage, wxWindow* parent);
    CPreferencesWindow(const CPreferencesWindow&) = delete;
    CPreferencesWindow& operator=(const CPreferencesWindow&) = delete;

    CTreePropSheet& GetSheet() { return m_sheet; }
    const std::vector<std::unique_ptr<CWxPrefPage>>& GetPages() const { return m_pages; }
    // The sheet being shown, or null.
    static CPreferencesWindow* GetShown();
    bool RunModal();

private:
    // Declared first: the pages outlive the sheet's windows, whose events reach them.
    std::vector<std::unique_ptr<CWxPrefPage>> m_pages;
    CTreePropSheet m_sheet;
};

class CWxPreferencesSheet final : public IPreferencesSheetPort
{
public:
    explicit CWxPreferencesSheet(wxWindow* parent) : m_parent(parent) {}
    bool Run(CPreferences& preferences, int activePage) override;

private:
    wxWindow* m_parent;
};
