/*
 * Maps command numbers to toolkit ids through XRC names such as "ID57665", and remembers every
 * reverse look-up so that FromWxId rarely has to parse names.
 */
#include "ui/wx/common/CommandIds.h"

#include <wx/xrc/xmlres.h>

#include <cstdlib>
#include <string>
#include <unordered_map>

namespace
{

// Menus ask for their commands' states all the time: the reverse look-up is remembered.
std::unordered_map<int, unsigned>& KnownIds()
{
    static std::unordered_map<int, unsigned> known;
    return known;
}

} // namespace

int ToWxId(unsigned command)
{
    const int id = wxXmlResource::GetXRCID(wxString::Format("ID%u", command));
    // Recorded here so that FromWxId finds ids made by ToWxId without a name search.
    KnownIds()[id] = command;
    return id;
}

unsigned FromWxId(int id)
{
    const auto known = KnownIds().find(id);
    if (known != KnownIds().end())
        return known->second;
    const wxString name = wxXmlResource::FindXRCIDById(id);
    unsigned command = 0;
    // Names such as "ID" alone or "ID12a" leave the command at 0, and that 0 is cached too, so an
    // id that is not the program's is not searched again.
    if (name.StartsWith("ID") && name.length() > 2)
    {
        const std::string digits = name.Mid(2).ToStdString();
        if (digits.find_first_not_of("0123456789") == std::string::npos)
            command = static_cast<unsigned>(std::strtoul(digits.c_str(), nullptr, 10));
    }
    KnownIds()[id] = command;
    return command;
}
