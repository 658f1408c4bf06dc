/*
 * Edits a mimeapps.list kept as its lines without line feeds: Load or SetText splits the text,
 * GetText joins it again with a line feed after each line. Lookups walk the lines, tracking
 * whether the last group header seen is "[Default Applications]", and take the last matching key
 * there. SetDefault rewrites that one line or inserts a new one, RemoveDefault deletes lines, and
 * all other lines are left as they are.
 */
#include "platform/desktop/CMimeAppsList.h"

#include "foundation/files/CDiskFile.h"

#include <string_view>

namespace
{

constexpr std::string_view kGroup = "[Default Applications]";

std::string_view Trim(std::string_view text)
{
    // Carriage returns count as blanks, so lines of a CRLF file trim like others: "  a=b\r"
    // becomes "a=b".
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

bool IsGroupHeader(std::string_view line)
{
    line = Trim(line);
    return !line.empty() && line.front() == '[';
}

// The key of a "key=value" line (blanks around '=' ignored); empty for other lines.
std::string_view KeyOf(std::string_view line)
{
    const auto equals = line.find('=');
    // A '#' comment line holding '=' has no key.
    if (equals == std::string_view::npos || Trim(line).starts_with('#'))
        return {};
    return Trim(line.substr(0, equals));
}

std::string_view ValueOf(std::string_view line)
{
    // Callers pass only lines that FindEntry matched, which hold an '='.
    return Trim(line.substr(line.find('=') + 1));
}

// The ';'-separated entries of a value, empty ones left out.
std::vector<std::string_view> SplitEntries(std::string_view value)
{
    std::vector<std::string_view> entries;
    std::string_view::size_type start = 0;
    // Running to size() inclusive also takes the piece after the last ';': "a.desktop;;b.desktop;"
    // gives a.desktop and b.desktop.
    while (start <= value.size())
    {
        std::string_view::size_type end = value.find(';', start);
        if (end == std::string_view::npos)
            end = value.size();
        const std::string_view entry = Trim(value.substr(start, end - start));
        if (!entry.empty())
            entries.push_back(entry);
        start = end + 1;
    }
    return entries;
}

} // namespace

bool CMimeAppsList::Load(const char* path)
{
    m_lines.clear();
    if (!CDiskFile::FileExists(path))
        return true;
    CDiskFile file(path, CDiskFile::kModeRead);
    if (!file.Open())
        return false;
    CUtf8String text;
    file.ReadAll(text);
    SetText(std::string(text.GetString(), text.GetLength()));
    return true;
}

void CMimeAppsList::SetText(const std::string& text)
{
    m_lines.clear();
    std::string::size_type start = 0;
    // "a\nb\n" gives the lines a and b, and GetText gives the same text back; "a\nb" also gives a
    // and b, so GetText adds a final line feed; empty text gives no lines.
    while (start < text.size())
    {
        std::string::size_type end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        m_lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

std::string CMimeAppsList::GetText() const
{
    std::string text;
    for (const std::string& line : m_lines)
        text.append(line).push_back('\n');
    return text;
}

int CMimeAppsList::FindEntry(const char* mimeType) const
{
    int found = -1;
    bool inGroup = false;
    for (std::size_t i = 0; i < m_lines.size(); ++i)
    {
        // Every header resets the flag, so a key counts only inside the group, and a repeated
        // group's keys count too.
        if (IsGroupHeader(m_lines[i]))
            inGroup = Trim(m_lines[i]) == kGroup;
        else if (inGroup && KeyOf(m_lines[i]) == mimeType)
            found = static_cast<int>(i);
    }
    return found;
}

CUtf8String CMimeAppsList::GetDefault(const char* mimeType) const
{
    const int index = FindEntry(mimeType);
    if (index < 0)
        return CUtf8String();
    const std::vector<std::string_view> entries = SplitEntries(ValueOf(m_lines[index]));
    if (entries.empty())
        return CUtf8String();
    return CUtf8String(entries.front().data(), 0, static_cast<unsigned>(entries.front().size()));
}

void CMimeAppsList::SetDefault(const char* mimeType, const char* desktopId)
{
    // With "a=x;y;" already there, setting y gives "a=y;x;": the new id first, the old entries
    // after it without it.
    std::string line = std::string(mimeType) + "=" + desktopId + ";";
    const int index = FindEntry(mimeType);
    if (index >= 0)
    {
        for (std::string_view entry : SplitEntries(ValueOf(m_lines[index])))
        {
            if (entry != desktopId)
                line.append(entry).push_back(';');
        }
        // Only the line in force is rewritten; an earlier line for the same type stays.
        m_lines[index] = line;
        return;
    }
    // A new key goes behind the last key of the group, before blank lines that part it from the
    // next group; a file without the group gets it at its end.
    std::size_t header = 0;
    while (header < m_lines.size() && Trim(m_lines[header]) != kGroup)
        ++header;
    if (header == m_lines.size())
    {
        // A blank line parts the new group from the text before it, unless the file already ends
        // in one.
        if (!m_lines.empty() && !Trim(m_lines.back()).empty())
            m_lines.emplace_back();
        m_lines.emplace_back(kGroup);
        header = m_lines.size() - 1;
    }
    std::size_t insertAt = header + 1;
    for (std::size_t i = header + 1; i < m_lines.size() && !IsGroupHeader(m_lines[i]); ++i)
    {
        if (!Trim(m_lines[i]).empty())
            insertAt = i + 1;
    }
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(insertAt), line);
}

void CMimeAppsList::RemoveDefault(const char* mimeType)
{
    // FindEntry returns only the last matching line, so the search repeats until no line for the
    // type is left in the group.
    for (int index = FindEntry(mimeType); index >= 0; index = FindEntry(mimeType))
        m_lines.erase(m_lines.begin() + index);
}
