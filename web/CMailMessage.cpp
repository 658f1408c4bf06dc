/*
 * Builds the header lines of an e-mail message and the texts that go in them. The sender, name,
 * recipients and subject have CR and LF removed as they are stored. BuildHeaders then adds the
 * date and a Message-ID made from random bits, the time and the sender's domain. It also adds a
 * From mailbox with a quoted or encoded name, the recipients and the subject. Header text that is
 * not printable ASCII goes through EncodeHeaderText, which cuts it into base64 encoded words of
 * whole UTF-8 characters.
 */
#include "web/CMailMessage.h"

#include "foundation/codecs/Base64.h"

#include <cstdio>
#include <cstring>
#include <random>

namespace
{

// An encoded word is at most 75 characters: "=?UTF-8?B?" and "?=" take 12, leaving 63 for base64,
// which is 15 groups of 3 bytes.
constexpr std::size_t kMaxBytesPerWord = 45;

bool IsPrintableAscii(const std::string& text)
{
    for (const unsigned char c : text)
    {
        // Tab, DEL and every byte of a multi-byte UTF-8 character fall outside this range, so such
        // text is encoded.
        if (c < 0x20 || c > 0x7E)
            return false;
    }
    return true;
}

// Length of the UTF-8 sequence that starts with `lead`; a stray byte counts as one.
std::size_t SequenceLength(unsigned char lead)
{
    // Continuation bytes (0x80 to 0xBF) and leads 0xF8 to 0xFF give 1, so the scan in
    // EncodeHeaderText still moves forward on broken UTF-8.
    if (lead >= 0xF0 && lead <= 0xF7)
        return 4;
    if (lead >= 0xE0)
        return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

std::string EncodeWord(const std::string& bytes)
{
    std::string out = "=?UTF-8?B?";
    for (std::size_t i = 0; i < bytes.size(); i += 3)
    {
        char group[4];
        // The last group may hold 1 or 2 bytes; count tells Base64EncodeGroup how many are real.
        const int count = static_cast<int>(std::min<std::size_t>(3, bytes.size() - i));
        Base64EncodeGroup(reinterpret_cast<const unsigned char*>(bytes.data() + i), group, count);
        out.append(group, 4);
    }
    return out + "?=";
}

// "Name <address>", the name quoted (or encoded) so that its characters cannot end the phrase.
std::string Mailbox(const std::string& name, const std::string& address)
{
    if (name.empty())
        return "<" + address + ">";
    std::string phrase;
    if (IsPrintableAscii(name))
    {
        phrase = "\"";
        for (const char c : name)
        {
            // Inside the quotes a backslash escapes '"' and '\', so the name A "B" becomes "A
            // \"B\"".
            if (c == '"' || c == '\\')
                phrase += '\\';
            phrase += c;
        }
        phrase += '"';
    }
    else
    {
        phrase = EncodeHeaderText(name);
    }
    return phrase + " <" + address + ">";
}

// Random bits and the time: unique without any state kept between messages or processes.
std::string NewUniquePart(std::time_t when)
{
    std::random_device source;
    char text[64];
    std::snprintf(text, sizeof text, "%08x%08x%08x.%llx", source(), source(), source(),
                  static_cast<unsigned long long>(when));
    return text;
}

} // namespace

std::string FormatMailDate(std::time_t when)
{
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm parts{};
    // gmtime_r gives universal time; on failure the Date header is left with an empty value.
    if (gmtime_r(&when, &parts) == nullptr)
        return std::string();
    char text[64];
    // The % 7 and % 12 keep the table indexes in range.
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d +0000", kDays[parts.tm_wday % 7],
                  parts.tm_mday, kMonths[parts.tm_mon % 12], parts.tm_year + 1900, parts.tm_hour,
                  parts.tm_min, parts.tm_sec);
    return text;
}

CMailMessage::CMailMessage() : m_date(std::time(nullptr)), m_uniquePart(NewUniquePart(m_date)) {}

std::string CMailMessage::GetMessageId() const
{
    const std::size_t at = m_sender.rfind('@');
    const std::string domain =
        at == std::string::npos || at + 1 == m_sender.size() ? "localhost" : m_sender.substr(at + 1);
    return "<" + m_uniquePart + "@" + domain + ">";
}

bool IsValidMailAddress(const std::string& address)
{
    if (address.empty() || address.front() == '@' || address.back() == '.')
        return false;
    const std::size_t at = address.find('@');
    const std::size_t lastDot = address.rfind('.');
    if (at == std::string::npos || lastDot == std::string::npos || lastDot < at)
        return false;
    for (const unsigned char c : address)
    {
        // With c unsigned, the test c <= 0x20 rejects space and every control byte, while bytes of
        // 0x80 and above pass.
        if (c <= 0x20 || c == 0x7F || std::strchr("<>,;\"()", c) != nullptr)
            return false;
    }
    return true;
}

std::string StripLineBreaks(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text)
    {
        if (c != '\r' && c != '\n')
            out += c;
    }
    return out;
}

std::string EncodeHeaderText(const std::string& text)
{
    const std::string clean = StripLineBreaks(text);
    // Empty text counts as printable and comes back empty.
    if (IsPrintableAscii(clean))
        return clean;
    std::string out;
    std::size_t start = 0;
    while (start < clean.size())
    {
        std::size_t end = start;
        // Whole sequences are added while the word stays within 45 bytes. Twenty 3-byte characters
        // (60 bytes) give one word of 15 characters (45 bytes) and one of 5 (15 bytes). No
        // sequence is longer than 4 bytes, so each word takes at least one and the outer loop
        // always advances.
        while (end < clean.size())
        {
            const std::size_t next =
                std::min(clean.size(), end + SequenceLength(static_cast<unsigned char>(clean[end])));
            if (next - start > kMaxBytesPerWord)
                break;
            end = next;
        }
        if (!out.empty())
            out += ' ';
        out += EncodeWord(clean.substr(start, end - start));
        start = end;
    }
    return out;
}

void CMailMessage::AddText(const std::string& text)
{
    m_parts.push_back(Part{text, "text/plain; charset=UTF-8", {}, false});
}

void CMailMessage::AttachRaw(const std::string& data, const std::string& fileName,
                             const std::string& contentType)
{
    // Name and type go into part headers, so they lose CR and LF as well; the data is kept as it
    // is.
    m_parts.push_back(Part{data, StripLineBreaks(contentType), StripLineBreaks(fileName), true});
}

std::vector<std::string> CMailMessage::BuildHeaders() const
{
    std::vector<std::string> headers;
    headers.push_back("Date: " + FormatMailDate(m_date));
    headers.push_back("Message-ID: " + GetMessageId());
    headers.push_back("From: " + Mailbox(m_senderName, m_sender));
    std::string to = "To: ";
    // Recipients go out as bare addresses in angle brackets, comma-separated; with none the line
    // is just "To: ".
    for (std::size_t i = 0; i < m_recipients.size(); ++i)
        to += (i == 0 ? "<" : ", <") + m_recipients[i] + ">";
    headers.push_back(to);
    headers.push_back("Subject: " + EncodeHeaderText(m_subject));
    return headers;
}
