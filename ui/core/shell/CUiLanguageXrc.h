#pragma once

// A language pack's menus and dialogs are the program's own XRC files with their texts translated.
// They are made when the program is built, from the pack's catalogue ("texts.xml": one "text"
// element per English text, the English in its "en" attribute and the translation as its
// content), so a pack keeps the layout of the dialogs it translates and only their words are the
// translator's.

#include "foundation/text/CUtf8String.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class CUiLanguageXrc
{
public:
    static constexpr const char* kCatalogueFile = "texts.xml";

    // False when the catalogue cannot be read.
    bool LoadCatalogue(const CUtf8String& path);
    const std::map<std::string, std::string>& GetCatalogue() const { return m_catalogue; }

    // The texts of an XRC file a user reads (labels, titles, tips, help texts, list items and
    // preset values with a letter in them, unless marked translate="0"), in file order, each once.
    // False when the file cannot be read.
    static bool CollectTexts(const CUtf8String& xrcPath, std::vector<std::string>& out);

    // Writes the XRC file with its texts translated; a text the catalogue lacks stays as it is and
    // joins `missing`. False when the file cannot be read or the result cannot be written.
    bool Translate(const CUtf8String& xrcPath, const CUtf8String& outputPath,
                   std::set<std::string>& missing) const;

private:
    std::map<std::string, std::string> m_catalogue;
};
