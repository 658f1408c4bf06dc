#pragma once

// The interface language: which language pack the program's texts, menus and dialogs come from.
// Packs lie in the program folder's "languages" folder (see CUiLanguagePack); without one, or
// when none fits, the texts built into the program (English) are used. The choice is made once at
// start-up; a switch from the Language menu is stored and takes effect at the next start.
//
// The pack's string table replaces the built-in texts process-wide (settings/StringTable); its
// menus and dialogs are loaded by the window layer from GetPackFolder().

#include "foundation/text/CUtf8String.h"
#include "foundation/text/LanguageLocales.h"
#include "ui/core/shell/CUiLanguagePack.h"

#include <vector>

class CAppProfile;

struct CLanguageMenuEntry
{
    unsigned command = 0;
    CUtf8String label;
    bool checked = false;
};

class CUiLanguage
{
public:
    // One command per installed language, in the order of EnumLanguages.
    static constexpr unsigned kFirstLanguageCommand = 0x6F00;
    static constexpr unsigned kLastLanguageCommand = 0x6FFF;
    static constexpr const char* kProfileSection = "Settings";
    static constexpr const char* kProfileEntry = "LanguageId";
    // The language of the texts built into the program.
    static constexpr LangId kBuiltInLanguage = MakeLangId(0x09, kSubLangDefault);
    // Where the system's locale is set (its LC_ALL, LC_MESSAGES or LANG line).
    static constexpr const char* kSystemLocaleFile = "/etc/default/locale";

    CUiLanguage(CAppProfile& profile, const CUtf8String& languagesFolder,
                const CUtf8String& systemLocaleFile = kSystemLocaleFile);
    // The built-in texts come back when this object had put a pack in place.
    ~CUiLanguage();
    CUiLanguage(const CUiLanguage&) = delete;
    CUiLanguage& operator=(const CUiLanguage&) = delete;

    // Tries, stopping at the first that loads: the stored "LanguageId", the user's language (the
    // environment's LC_ALL, LC_MESSAGES or LANG), the system's; each through TryLanguage. When
    // none loads the built-in texts stay.
    void LoadBestLanguage();
    // The candidates LoadBestLanguage tries, in order (a missing one left out).
    std::vector<LangId> GetCandidates() const;
    // The id, then its primary language alone, then the primary language's default country.
    bool TryLanguage(LangId id);
    // The pack of the id's abbreviation. It is read whole before it replaces the one in use, so a
    // pack that cannot be read leaves the current language as it was.
    bool LoadLanguagePack(LangId id);
    // Back to the built-in texts.
    void LoadBuiltInLanguage();

    // The languages of the installed packs, in the order of their folders' names.
    void EnumLanguages(std::vector<LangId>& out) const;
    // The language's own name; its English name when that is unknown; else "<id> - ???".
    static CUtf8String GetLanguageDisplayName(LangId id);
    // The Language menu: one command per installed language, the one in use checked (English's
    // pack while the built-in texts are in use).
    std::vector<CLanguageMenuEntry> BuildLanguageMenu() const;
    // Stores the chosen language for the next start and says so (string 3033) in that language.
    void OnSwitchLanguage(std::size_t index);

    // 0 while the built-in texts are in use.
    LangId GetCurrentLanguage() const { return m_current; }
    // The folder of the pack in use; empty for the built-in texts.
    const CUtf8String& GetPackFolder() const { return m_packFolder; }

private:
    CUtf8String PackFolder(LangId id) const;

    CAppProfile& m_profile;
    CUtf8String m_languagesFolder;
    CUtf8String m_systemLocaleFile;
    LangId m_current = 0;
    CUtf8String m_packFolder;
};
