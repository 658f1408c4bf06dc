#pragma once

// The Database page of the Preferences sheet: the database-engine plug-ins found in the program's
// "engines" folder, the chosen one's description from its GetInfo export, and the user name and
// password fields it takes. Nothing of this page is ever written back.

#include "foundation/files/CDiskFile.h"
#include "settings/CConfig.h"
#include "ui/core/preferences/CPrefPage.h"

#include <vector>

class PrefFrameDatabase final : public CPrefPage
{
public:
    static constexpr unsigned kEngineChoice = 1132;
    static constexpr unsigned kUserEdit = 1123;
    static constexpr unsigned kPasswordEdit = 1124;
    static constexpr unsigned kInfoText = 1133;
    // Capability bits of GetInfo.
    static constexpr int kTakesUser = 1;
    static constexpr int kTakesPassword = 2;
    // A plug-in is "db" + engine name + this.
    static constexpr const char* kPluginPrefix = "db";
    static constexpr const char* kPluginSuffix = ".so";

    PrefFrameDatabase(const CDatabaseSettings& settings, const CDiskFile& enginesFolder);

    // The page opens: the engines are listed (names without "db" and the suffix), the stored one
    // chosen (the first when it is not there), and its information loaded. Nothing happens when
    // the folder cannot be listed or holds no engine.
    void Open();
    // Another engine was chosen: its information is loaded, and when that worked it becomes the
    // page's engine.
    void SelectEngine(int index);

    const std::vector<CUtf8String>& GetEngines() const { return m_engines; }
    int GetSelectedEngine() const { return m_selected; }
    const CUtf8String& GetEngineName() const { return m_settings.strDatabase; }
    const CUtf8String& GetInfoText() const { return m_info; }
    const CUtf8String& GetUser() const { return m_settings.strUsername; }
    const CUtf8String& GetPassword() const { return m_settings.strPassword; }
    // The two fields are read-only until an engine says it takes them; they stay editable after.
    bool IsUserEditable() const { return m_userEditable; }
    bool IsPasswordEditable() const { return m_passwordEditable; }

private:
    // Loads the plug-in of the engine, reads its description and capability bits, and unloads it.
    bool LoadEngineInfo(const CUtf8String& name);

    CDatabaseSettings m_settings;
    CDiskFile m_enginesFolder;
    std::vector<CUtf8String> m_engines;
    int m_selected = -1;
    CUtf8String m_info;
    int m_flags = 0;
    bool m_userEditable = false;
    bool m_passwordEditable = false;
};
