#pragma once

// One interface-language pack: a folder named by the language's three-letter abbreviation, holding
// its string table ("strings.xml": root "strings" with the pack's "language" id, one "string"
// element per number) and its translated menus and dialogs (XRC files named as the program's own).
//
// A pack is data, and its texts reach the same formatting as the built-in ones: a text whose
// format specifiers differ from the built-in text's (a "%s" that became "%d", one "%s" too many),
// and a number the built-in table does not know, are left out, so the built-in text stays.

#include "foundation/text/CUtf8String.h"
#include "foundation/text/LanguageLocales.h"

#include <map>
#include <string>
#include <vector>

class CUiLanguagePack
{
public:
    static constexpr const char* kStringsFile = "strings.xml";

    // Reads the pack in `folder`; false (and nothing kept) when its string table cannot be read.
    bool Load(const CUtf8String& folder);

    const CUtf8String& GetFolder() const { return m_folder; }
    // The language the pack says it is; 0 when it does not say.
    LangId GetLanguage() const { return m_language; }
    const std::map<unsigned, std::string>& GetTexts() const { return m_texts; }
    // The numbers left out, in file order.
    const std::vector<unsigned>& GetRejected() const { return m_rejected; }
    // The pack's text, or the built-in one.
    CUtf8String GetText(unsigned id) const;

    // The printf conversion specifiers of a text in order ("%s", "%08lx"; "%%" is none).
    static std::vector<std::string> GetFormatSpecifiers(const char* text);

private:
    CUtf8String m_folder;
    LangId m_language = 0;
    std::map<unsigned, std::string> m_texts;
    std::vector<unsigned> m_rejected;
};
