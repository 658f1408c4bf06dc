// Build tool: lays out one language pack in the program folder: its string table and catalogue as
// they are, and each of the program's XRC files with its texts translated from the catalogue. A
// text without a translation stays English (the pack's completeness test names it).
//
// Usage: MakeLanguagePack <pack source folder> <output folder> <file.xrc>...

#include "foundation/files/CDiskFile.h"
#include "ui/core/shell/CUiLanguagePack.h"
#include "ui/core/shell/CUiLanguageXrc.h"

#include <cstdio>
#include <set>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: MakeLanguagePack <pack source folder> <output folder> <file.xrc>...\n");
        return 2;
    }
    const std::string source = argv[1];
    const std::string output = argv[2];
    if (!CDiskFile::IsDirectoryPath(output.c_str()) && !CDiskFile::MakeDirectory(output.c_str()))
    {
        std::fprintf(stderr, "MakeLanguagePack: cannot make %s\n", output.c_str());
        return 1;
    }
    for (const char* name : {CUiLanguagePack::kStringsFile, CUiLanguageXrc::kCatalogueFile})
    {
        const CDiskFile from(source.c_str(), name);
        const CDiskFile to(output.c_str(), name);
        if (from.Exists() && !CDiskFile::CopyFileByPolicy(from.GetPath().GetString(),
                                                          to.GetPath().GetString(), CDiskFile::kCopyAlways))
        {
            std::fprintf(stderr, "MakeLanguagePack: cannot copy %s\n", from.GetPath().GetString());
            return 1;
        }
    }

    CUiLanguageXrc translations;
    const CDiskFile catalogue(source.c_str(), CUiLanguageXrc::kCatalogueFile);
    if (!catalogue.Exists())
        return 0; // a pack of texts only: the menus and dialogs stay English
    if (!translations.LoadCatalogue(catalogue.GetPath()))
    {
        std::fprintf(stderr, "MakeLanguagePack: cannot read %s\n", catalogue.GetPath().GetString());
        return 1;
    }
    std::set<std::string> missing;
    for (int n = 3; n < argc; ++n)
    {
        const CDiskFile xrc(argv[n]);
        const CDiskFile translated(output.c_str(), xrc.GetFileName());
        if (!translations.Translate(xrc.GetPath(), translated.GetPath(), missing))
        {
            std::fprintf(stderr, "MakeLanguagePack: cannot translate %s\n", argv[n]);
            return 1;
        }
    }
    for (const std::string& text : missing)
        std::fprintf(stderr, "MakeLanguagePack: warning: %s has no translation of \"%s\"\n", source.c_str(),
                     text.c_str());
    return 0;
}
