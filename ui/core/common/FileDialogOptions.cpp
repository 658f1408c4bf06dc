/*
 * Turns a file-dialog request into toolkit terms: a fixed flag set, a wildcard filter and a
 * proposed save name. The filter is split on '|' into description and pattern pairs and each
 * pattern list on ';', working on string views into the caller's text until the result is
 * assembled.
 */
#include "ui/core/common/FileDialogOptions.h"

#include "foundation/files/CDiskFile.h"
#include "ui/core/common/IFileDialogPort.h"

#include <string_view>
#include <vector>

namespace
{

constexpr unsigned kFixedFlags = kOfnHideReadOnly | kOfnNoChangeDir | kOfnPathMustExist;

std::string_view TrimBlanks(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    // A non-blank character exists here, so the search from the end cannot fail; the substring
    // runs from the first to the last non-blank inclusive.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    std::string_view::size_type start = 0;
    // Running while start is at most the size makes a trailing separator yield a final empty part:
    // "a||" splits into "a", "", "".
    while (start <= text.size())
    {
        std::string_view::size_type end = text.find(separator, start);
        if (end == std::string_view::npos)
            end = text.size();
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

} // namespace

FileDialogOptions GetFileDialogOptions(bool open, unsigned /*callerFlags*/)
{
    FileDialogOptions options;
    // An open dialog gets kOfnFileMustExist and a save dialog kOfnOverwritePrompt, never both.
    options.flags = kFixedFlags | (open ? kOfnFileMustExist : kOfnOverwritePrompt);
    options.fileMustExist = (options.flags & kOfnFileMustExist) != 0;
    options.confirmOverwrite = (options.flags & kOfnOverwritePrompt) != 0;
    return options;
}

CUtf8String ConvertFileDialogFilter(const CUtf8String& filter)
{
    const std::vector<std::string_view> parts =
        Split(std::string_view(filter.GetString(), filter.GetLength()), '|');
    CUtf8String converted;
    // Parts are taken two at a time; an odd leftover part or an empty description, such as the one
    // the ending "||" produces, ends the list.
    for (std::size_t i = 0; i + 1 < parts.size() && !parts[i].empty(); i += 2)
    {
        CUtf8String patterns;
        for (std::string_view pattern : Split(parts[i + 1], ';'))
        {
            pattern = TrimBlanks(pattern);
            if (pattern.empty())
                continue;
            if (pattern == "*.*")
                pattern = "*";
            if (!patterns.IsEmpty())
                patterns << ';';
            patterns.Append(pattern.data(), 0, static_cast<unsigned>(pattern.size()));
        }
        // A description whose patterns are all blank stops the conversion, dropping it and every
        // pair after it.
        if (patterns.IsEmpty())
            break;
        if (!converted.IsEmpty())
            converted << '|';
        converted.Append(parts[i].data(), 0, static_cast<unsigned>(parts[i].size()));
        converted << '|' << patterns;
    }
    return converted;
}

CUtf8String ProposedFileName(bool open, const CUtf8String& fileName, const CUtf8String& defaultExtension)
{
    CUtf8String proposed(fileName);
    if (open || fileName.IsEmpty() || defaultExtension.IsEmpty())
        return proposed;
    const CDiskFile file(fileName.GetString());
    const std::string_view base(file.GetFileName());
    // A leading dot names a hidden file, not an extension.
    if (base.empty() || base.find('.', 1) == std::string_view::npos)
        proposed << '.' << defaultExtension;
    return proposed;
}
