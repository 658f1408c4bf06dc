#pragma once

// The Preferences sheet as a test runs it: a function plays the user on the pages and answers OK
// (true) or Cancel (false); the pages shown and the page in front are recorded.

#include "settings/StringTable.h"
#include "ui/core/preferences/CPreferences.h"
#include "ui/core/preferences/IPreferencesSheetPort.h"

#include <functional>
#include <string>
#include <vector>

namespace quenlark::test
{

class ScriptedPreferencesSheet final : public IPreferencesSheetPort
{
public:
    std::function<bool(CPreferences&)> user; // none: Cancel
    int activePage = -1;
    int runs = 0;
    std::vector<std::string> captions;

    bool Run(CPreferences& preferences, int active) override
    {
        ++runs;
        activePage = active;
        captions.clear();
        for (const CPrefPageInfo& page : preferences.GetPages())
            captions.emplace_back(LoadResourceString(page.caption).GetString());
        return user ? user(preferences) : false;
    }

    std::string ActiveCaption() const
    {
        return activePage >= 0 && activePage < static_cast<int>(captions.size())
                   ? captions[static_cast<std::size_t>(activePage)]
                   : std::string();
    }
};

} // namespace quenlark::test
