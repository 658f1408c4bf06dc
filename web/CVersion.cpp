#include "web/CVersion.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace
{

// A version file is a few short lines; the rest of a larger download is not looked at.
constexpr unsigned kMaxVersionFileBytes = 64 * 1024;

// The decimal number at the start of `text` (blanks before it skipped, anything after it ignored).
// Text that does not start with a number, or a number past the range of int, gives 0: the file
// comes from the network and must not be able to fake a huge version.
int ParseNumber(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    int value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    return result.ec == std::errc() ? value : 0;
}

// Up to kMaxVersionFileBytes of the file; empty when it cannot be read.
std::string ReadHead(const CDiskFile& source)
{
    CDiskFile file(source);
    file.SetMode(CDiskFile::kModeRead);
    std::string text;
    if (!file.Open())
        return text;
    text.resize(kMaxVersionFileBytes);
    unsigned total = 0;
    while (total < kMaxVersionFileBytes)
    {
        unsigned count = kMaxVersionFileBytes - total;
        if (!file.Read(text.data() + total, &count) || count == CDiskFile::kEndOfFile || count == 0)
            break;
        total += count;
    }
    text.resize(total);
    return text;
}

} // namespace

CVersion::CVersion() : CVersion(0, 0, 0) {}

CVersion::CVersion(int major, int minor, int release) : m_major(major), m_minor(minor), m_release(release) {}

CVersion::CVersion(const CDiskFile& file) : CVersion()
{
    const std::string text = ReadHead(file);
    std::string_view rest(text);
    while (!rest.empty())
    {
        const std::size_t end = rest.find_first_of("\r\n");
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);

        struct Setting
        {
            std::string_view key;
            int& value;
        };
        for (const Setting& setting :
             {Setting{"major=", m_major}, Setting{"minor=", m_minor}, Setting{"release=", m_release}})
        {
            if (line.starts_with(setting.key))
            {
                setting.value = ParseNumber(line.substr(setting.key.size()));
                break;
            }
        }
    }
}

CVersion::CVersion(const char* text) : CVersion()
{
    if (text == nullptr)
        return;
    std::string_view rest(text, std::strlen(text));
    for (int* part : {&m_major, &m_minor, &m_release})
    {
        const std::size_t dot = rest.find('.');
        *part = ParseNumber(rest.substr(0, dot));
        if (dot == std::string_view::npos)
            break;
        rest.remove_prefix(dot + 1);
    }
}
