/*
 * Edits, searches, compares, changes case and trims the UTF-8 byte buffer of CUtf8String, and
 * builds the joined values returned by the free operator+ overloads. Methods that change bytes
 * call FreeWide on that path, which drops the UTF-16 copy cached by GetWide, and they keep a NUL
 * at m_length. Size checks run in 64-bit arithmetic against kMaxCapacity. Insertion grows the
 * buffer through GrowFor, while Replace and ReplaceRange build a fresh malloc buffer and swap it
 * in. Searches read through GetString and answer byte positions or -1.
 */
#include "foundation/text/CUtf8String.h"

#include <cstdlib>
#include <cstring>
#include <memory>

// Editing in place, search, comparison, case and trimming.

namespace
{

// Changes only 'A' to 'Z', so the bytes of multibyte UTF-8 sequences (all 0x80 and above) pass
// through and the text stays valid UTF-8.
char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

char UpperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// These are the bytes Trim strips from both ends: carriage return, line feed, space and tab.
bool IsTrimByte(char c)
{
    return c == '\r' || c == '\n' || c == ' ' || c == '\t';
}

// Reduces strcmp's result to -1, 0 or 1, as Compare promises.
int Sign(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// Copies count bytes into a malloc block of count + 1 and terminates it, so the caller releases it
// with free(). Returns null when malloc fails.
char* HeapCopy(const char* bytes, std::size_t count)
{
    char* copy = static_cast<char*>(std::malloc(count + 1));
    if (copy != nullptr)
    {
        std::memcpy(copy, bytes, count);
        copy[count] = '\0';
    }
    return copy;
}

} // namespace

// Every Insert overload ends here. Example: text "hello" (length 5), insert "XY" at 2. needed is
// 8, the memmove shifts "llo" and its NUL (5 - 2 + 1 = 4 bytes) to index 4, and "XY" fills indices
// 2 and 3, giving "heXYllo" with length 7.
bool CUtf8String::InsertBytes(unsigned pos, const char* bytes, unsigned count)
{
    if (pos >= m_length)
    {
        return false; // nothing is inserted at or past the end
    }
    // An empty insert succeeds without touching the buffer or the cached UTF-16 copy.
    if (count == 0)
        return true;
    // Summed in 64 bits so that a length near UINT32_MAX cannot wrap before the check.
    const std::uint64_t needed = static_cast<std::uint64_t>(m_length) + count + 1;
    if (needed > kMaxCapacity)
        return false;
    // A piece of this very string would move under the tail shift: copy it out first.
    std::unique_ptr<char, decltype(&std::free)> own(nullptr, &std::free);
    // The copy lives in own, whose free deleter releases it on every return path, including a
    // failed GrowFor.
    if (IsOwnBytes(bytes))
    {
        own.reset(HeapCopy(bytes, count));
        if (own == nullptr)
            return false;
        bytes = own.get();
    }
    if (!GrowFor(static_cast<unsigned>(needed)))
        return false;
    FreeWide();
    std::memmove(m_text + pos + count, m_text + pos, m_length - pos + 1);
    std::memcpy(m_text + pos, bytes, count);
    m_length += count;
    return true;
}

bool CUtf8String::Insert(unsigned pos, const char* text)
{
    if (text == nullptr)
        return false;
    // The length comes from strlen, so the whole text up to its NUL is inserted.
    return InsertBytes(pos, text, static_cast<unsigned>(std::strlen(text)));
}

bool CUtf8String::Insert(unsigned pos, const CUtf8String& text)
{
    return InsertBytes(pos, text.GetString(), text.m_length);
}

bool CUtf8String::Insert(unsigned pos, const char* buffer, unsigned offset, unsigned count)
{
    if (buffer == nullptr)
        return false;
    // Takes at most count bytes from buffer + offset and stops earlier at a NUL: for "abc" with
    // count 5, strnlen gives 3.
    return InsertBytes(pos, buffer + offset, static_cast<unsigned>(strnlen(buffer + offset, count)));
}

bool CUtf8String::Insert(unsigned pos, char value)
{
    // A NUL byte would end the text early, so it is refused rather than inserted.
    if (value == '\0')
        return false;
    return InsertBytes(pos, &value, 1);
}

bool CUtf8String::Insert(unsigned pos, bool value)
{
    // Inserts the words "true" or "false", not a digit.
    return Insert(pos, value ? "true" : "false");
}

bool CUtf8String::Insert(unsigned pos, int value)
{
    char text[kNumberTextSize];
    // FormatNumber writes in the C locale. A negative result means formatting failed, and then
    // nothing is inserted.
    return FormatNumber(text, "%d", value) >= 0 && Insert(pos, static_cast<const char*>(text));
}

bool CUtf8String::Insert(unsigned pos, long value)
{
    char text[kNumberTextSize];
    return FormatNumber(text, "%ld", value) >= 0 && Insert(pos, static_cast<const char*>(text));
}

bool CUtf8String::Insert(unsigned pos, float value)
{
    // Widened to double so that "%f" applies: 1.5f inserts "1.500000".
    return Insert(pos, static_cast<double>(value));
}

bool CUtf8String::Insert(unsigned pos, double value)
{
    char text[kNumberTextSize];
    return FormatNumber(text, "%f", value) >= 0 && Insert(pos, static_cast<const char*>(text));
}

// Example: "hello" with Delete(1, 3) moves "lo" and its NUL (5 - 3 + 1 = 3 bytes) to index 1,
// leaving "hlo" with length 3.
bool CUtf8String::Delete(unsigned start, unsigned end)
{
    // A range reaching past the text, or one that starts after its end, removes nothing.
    if (end > m_length || start > end)
        return false;
    // An empty range succeeds and leaves the text and its UTF-16 copy alone.
    if (start == end)
        return true;
    FreeWide();
    std::memmove(m_text + start, m_text + end, m_length - end + 1);
    m_length -= end - start;
    return true;
}

bool CUtf8String::Delete(unsigned pos)
{
    if (pos >= m_length)
        return false;
    return Delete(pos, pos + 1);
}

// Example: "abcdef" with ReplaceRange(1, 3, "XYZ") gives newLength 6 - 2 + 3 = 7. The three copies
// write "a", then "XYZ", then "def" with its NUL, giving "aXYZdef".
bool CUtf8String::ReplaceRange(unsigned start, unsigned end, const char* text)
{
    // A range reaching the end of the text is refused; callers only cut leading ranges.
    if (text == nullptr || end >= m_length || start > end)
        return false;
    const std::size_t insertLength = std::strlen(text);
    const std::uint64_t newLength = static_cast<std::uint64_t>(m_length) - (end - start) + insertLength;
    if (newLength + 1 > kMaxCapacity)
        return false;
    // Built in a fresh buffer: the replacement may be a piece of this very string.
    const std::size_t capacity = newLength + 1 > m_capacity ? newLength + 1 : m_capacity;
    char* rebuilt = static_cast<char*>(std::malloc(capacity));
    if (rebuilt == nullptr)
        return false;
    std::memcpy(rebuilt, m_text, start);
    std::memcpy(rebuilt + start, text, insertLength);
    std::memcpy(rebuilt + start + insertLength, m_text + end, m_length - end + 1);
    // The old buffer is freed only after all three copies, because text may point into it.
    std::free(m_text);
    FreeWide();
    m_text = rebuilt;
    m_capacity = static_cast<std::uint32_t>(capacity);
    m_length = static_cast<std::uint32_t>(newLength);
    return true;
}

// Example: "aaaa" with from "aa" and to "b". The counting loop finds hits at 0 and 2, since each
// search resumes behind the previous match and overlaps are not counted. newLength is 4 - 4 + 2 =
// 2, and the copy loop writes "bb".
bool CUtf8String::Replace(const char* from, const char* to)
{
    // An empty search text would match everywhere without advancing: refuse it.
    if (from == nullptr || to == nullptr || from[0] == '\0' || m_text == nullptr)
        return false;
    const std::size_t fromLength = std::strlen(from);
    const std::size_t toLength = std::strlen(to);
    // One pass over the original text gives the same result as replacing left to right and
    // resuming behind each replacement, without moving the tail once per occurrence.
    std::size_t count = 0;
    for (const char* hit = std::strstr(m_text, from); hit != nullptr;
         hit = std::strstr(hit + fromLength, from))
    {
        ++count;
    }
    // With no occurrence the call returns false and leaves the text and its UTF-16 copy unchanged.
    if (count == 0)
        return false;
    // Computed in 64 bits. A longer to can push the text past the kMaxCapacity check, and then the
    // whole replacement is refused.
    const std::uint64_t newLength = static_cast<std::uint64_t>(m_length) - count * fromLength +
                                    static_cast<std::uint64_t>(count) * toLength;
    if (newLength + 1 > kMaxCapacity)
        return false;
    const std::size_t capacity = newLength + 1 > m_capacity ? newLength + 1 : m_capacity;
    char* rebuilt = static_cast<char*>(std::malloc(capacity));
    if (rebuilt == nullptr)
        return false;
    char* out = rebuilt;
    const char* cursor = m_text;
    // Each pass copies the bytes before the hit, then to, and resumes behind the match. This
    // mirrors the counting loop, so out ends exactly at newLength.
    for (const char* hit = std::strstr(cursor, from); hit != nullptr; hit = std::strstr(cursor, from))
    {
        std::memcpy(out, cursor, hit - cursor);
        out += hit - cursor;
        std::memcpy(out, to, toLength);
        out += toLength;
        cursor = hit + fromLength;
    }
    // Copies the tail after the last match together with the terminating NUL.
    std::memcpy(out, cursor, m_text + m_length - cursor + 1);
    std::free(m_text);
    FreeWide();
    m_text = rebuilt;
    m_capacity = static_cast<std::uint32_t>(capacity);
    m_length = static_cast<std::uint32_t>(newLength);
    return true;
}

bool CUtf8String::Replace(const CUtf8String& from, const CUtf8String& to)
{
    return Replace(from.GetString(), to.GetString());
}

bool CUtf8String::Replace(const CUtf8String& from, const char* to)
{
    return Replace(from.GetString(), to);
}

bool CUtf8String::Replace(const char* from, const CUtf8String& to)
{
    return Replace(from, to.GetString());
}

void CUtf8String::ReplaceChar(char from, char to)
{
    if (m_text == nullptr)
        return;
    FreeWide();
    // A non-NUL replacement keeps the length, so bytes are swapped in place.
    if (to != '\0')
    {
        for (unsigned i = 0; i < m_length; ++i)
        {
            if (m_text[i] == from)
            {
                m_text[i] = to;
            }
        }
        return;
    }
    // Replacing by NUL removes the occurrences.
    unsigned kept = 0;
    // Compacts in place. For example, "a,b,c" with from ',' keeps 'a', 'b' and 'c', leaving "abc"
    // with length 3 and the same capacity.
    for (unsigned i = 0; i < m_length; ++i)
    {
        if (m_text[i] != from)
        {
            m_text[kept++] = m_text[i];
        }
    }
    m_length = kept;
    m_text[m_length] = '\0';
}

bool CUtf8String::SetAt(unsigned index, char value)
{
    // Only positions inside the text can be set, so the terminating NUL is out of reach.
    if (index >= m_length)
        return false;
    FreeWide();
    m_text[index] = value;
    return true;
}

bool CUtf8String::Truncate(unsigned length)
{
    // Refuses a length at or above the current one, so Truncate never lengthens the text, and
    // truncating to the same length reports false.
    if (length >= m_length)
        return false;
    FreeWide();
    m_length = length;
    m_text[m_length] = '\0';
    return true;
}

// ---------------------------------------------------------------------------------------------
// Search and comparison

char CUtf8String::GetAt(unsigned index) const
{
    // An out-of-range index gives NUL instead of reading past the text.
    return index < m_length ? m_text[index] : '\0';
}

int CUtf8String::Find(char value) const
{
    return Find(value, 0);
}

int CUtf8String::Find(char value, unsigned from) const
{
    // from may equal the length, which searches an empty tail. Searching for NUL answers the
    // position of the terminator, which is the length.
    if (from > m_length)
        return -1;
    if (value == '\0')
        return static_cast<int>(m_length);
    const void* hit = std::memchr(GetString() + from, value, m_length - from);
    return hit != nullptr ? static_cast<int>(static_cast<const char*>(hit) - m_text) : -1;
}

int CUtf8String::Find(const char* text) const
{
    return Find(text, 0);
}

int CUtf8String::Find(const char* text, unsigned from) const
{
    if (text == nullptr || from > m_length)
        return -1;
    const char* base = GetString();
    // strstr matches an empty text at once, so Find("", from) returns from. Example: "abcabc" with
    // Find("bc", 2) returns 4.
    const char* hit = std::strstr(base + from, text);
    return hit != nullptr ? static_cast<int>(hit - base) : -1;
}

int CUtf8String::Find(const CUtf8String& text) const
{
    return Find(text.GetString(), 0);
}

int CUtf8String::Find(const CUtf8String& text, unsigned from) const
{
    return Find(text.GetString(), from);
}

int CUtf8String::ReverseFind(char value) const
{
    // Scans down from the terminating NUL and stops before index 0.
    for (unsigned i = m_length; i >= 1; --i)
    {
        if (m_text[i] == value)
            return static_cast<int>(i);
    }
    return -1;
}

int CUtf8String::ReverseFind(const char* text) const
{
    return ReverseFind(CUtf8String(text), 0);
}

int CUtf8String::ReverseFind(const CUtf8String& text, unsigned ignoreLast) const
{
    // An empty search text has no last occurrence to speak of (and would never advance).
    if (text.m_length == 0 || ignoreLast >= m_length)
        return -1;
    // Occurrences are found left to right without overlap, and only their start must fall before
    // limit. Example: "abcabc" searched for "bc" with ignoreLast 2 gives limit 4. The hits are at
    // 1 and 4, and 4 is not below 4, so the result is 1.
    const unsigned limit = m_length - ignoreLast;
    const char* base = GetString();
    int last = -1;
    for (const char* hit = std::strstr(base, text.GetString());
         hit != nullptr && static_cast<unsigned>(hit - base) < limit;
         hit = std::strstr(hit + text.m_length, text.GetString()))
    {
        last = static_cast<int>(hit - base);
    }
    return last;
}

bool CUtf8String::Contains(const char* text) const
{
    return Find(text) != -1;
}

bool CUtf8String::Contains(const CUtf8String& text) const
{
    return Find(text) != -1;
}

bool CUtf8String::StartsWith(const char* text) const
{
    return StartsWith(text, 0);
}

bool CUtf8String::StartsWith(const char* text, unsigned offset) const
{
    // offset may equal the length, and then only an empty text matches. An empty text matches at
    // any valid offset.
    if (text == nullptr || offset > m_length)
        return false;
    const std::size_t length = std::strlen(text);
    // The offset check above keeps m_length - offset from wrapping.
    return length <= m_length - offset && std::memcmp(GetString() + offset, text, length) == 0;
}

bool CUtf8String::StartsWith(const CUtf8String& text) const
{
    return StartsWith(text.GetString(), 0);
}

bool CUtf8String::StartsWith(const CUtf8String& text, unsigned offset) const
{
    return StartsWith(text.GetString(), offset);
}

bool CUtf8String::EndsWith(const char* text) const
{
    // An empty text always matches the end, and a null one never does.
    if (text == nullptr)
        return false;
    const std::size_t length = std::strlen(text);
    return length <= m_length && std::memcmp(GetString() + m_length - length, text, length) == 0;
}

bool CUtf8String::EndsWith(const CUtf8String& text) const
{
    return EndsWith(text.GetString());
}

int CUtf8String::Compare(const char* text) const
{
    // Bytes are ordered as strcmp orders them. A null text ranks this string before it.
    if (text == nullptr)
        return -1;
    return Sign(std::strcmp(GetString(), text));
}

int CUtf8String::Compare(const CUtf8String& text) const
{
    return Compare(text.GetString());
}

bool CUtf8String::Equals(const char* text) const
{
    // A null text is never equal, not even to an empty string.
    return text != nullptr && std::strcmp(GetString(), text) == 0;
}

bool CUtf8String::Equals(const CUtf8String& text) const
{
    return Equals(text.GetString());
}

int CUtf8String::CompareNoCase(const char* text) const
{
    // ASCII folding byte by byte, as the C locale's tolower does; no copies needed.
    const auto* left = reinterpret_cast<const unsigned char*>(GetString());
    // Because null is read as "", an empty string compares equal to null here, unlike in Equals.
    // Example: "ABC" against "abd" folds to 'c' versus 'd' at the third byte and returns -1.
    const auto* right = reinterpret_cast<const unsigned char*>(text != nullptr ? text : "");
    for (;; ++left, ++right)
    {
        const auto a = static_cast<unsigned char>(LowerAscii(static_cast<char>(*left)));
        const auto b = static_cast<unsigned char>(LowerAscii(static_cast<char>(*right)));
        if (a != b)
            return a < b ? -1 : 1;
        // a and b are equal here, so both sides reached NUL together.
        if (a == 0)
            return 0;
    }
}

int CUtf8String::CompareNoCase(const CUtf8String& text) const
{
    return CompareNoCase(text.GetString());
}

bool CUtf8String::EqualsNoCase(const char* text) const
{
    return CompareNoCase(text) == 0;
}

bool CUtf8String::EqualsNoCase(const CUtf8String& text) const
{
    return CompareNoCase(text) == 0;
}

// ---------------------------------------------------------------------------------------------
// Case, trimming, copies, formatting

void CUtf8String::MakeLower()
{
    // Only ASCII letters change, so the byte length and all positions stay the same.
    FreeWide();
    for (unsigned i = 0; i < m_length; ++i)
    {
        m_text[i] = LowerAscii(m_text[i]);
    }
}

void CUtf8String::MakeUpper()
{
    FreeWide();
    for (unsigned i = 0; i < m_length; ++i)
    {
        m_text[i] = UpperAscii(m_text[i]);
    }
}

// Example: "  a \n" (length 5) drops the trailing ' ' and '\n' (end 3) and the two leading spaces
// (start 2), moving "a" to the front with length 1. A text of only trim bytes ends up empty. The
// call returns true for any non-empty text, whether or not anything was trimmed.
bool CUtf8String::Trim()
{
    if (m_length == 0)
        return false;
    FreeWide();
    // The trailing pass stops at index 1; the first byte is left to the leading pass.
    unsigned end = m_length;
    while (end > 1 && IsTrimByte(m_text[end - 1]))
    {
        --end;
    }
    unsigned start = 0;
    while (start < end && IsTrimByte(m_text[start]))
    {
        ++start;
    }
    std::memmove(m_text, m_text + start, end - start);
    m_length = end - start;
    m_text[m_length] = '\0';
    return true;
}

bool CUtf8String::TrimTrailingNewlines()
{
    const unsigned before = m_length;
    // Removes the whole run of '\r' and '\n' at the end, so "line\r\n" becomes "line". When there
    // is none, the call returns false and keeps the UTF-16 copy.
    while (m_length > 0 && (m_text[m_length - 1] == '\r' || m_text[m_length - 1] == '\n'))
    {
        --m_length;
    }
    if (m_length == before)
        return false;
    FreeWide();
    m_text[m_length] = '\0';
    return true;
}

char* CUtf8String::Dup() const
{
    // The copy always holds m_length bytes plus a NUL, even for an empty string.
    return HeapCopy(GetString(), m_length);
}

char* CUtf8String::DupMid(unsigned start) const
{
    return DupMid(start, m_length);
}

char* CUtf8String::DupMid(unsigned start, unsigned end) const
{
    // start == end gives an empty heap text, and a range past the length gives null.
    if (start > end || end > m_length)
        return nullptr;
    return HeapCopy(GetString() + start, end - start);
}

char* MakeLower(char* text)
{
    // Works on any writable NUL-terminated text. Null is returned as null.
    if (text != nullptr)
    {
        for (char* p = text; *p != '\0'; ++p)
        {
            *p = LowerAscii(*p);
        }
    }
    return text;
}

char* MakeUpper(char* text)
{
    if (text != nullptr)
    {
        for (char* p = text; *p != '\0'; ++p)
        {
            *p = UpperAscii(*p);
        }
    }
    return text;
}

CUtf8String operator+(const CUtf8String& left, const CUtf8String& right)
{
    CUtf8String result(left);
    result += right;
    return result;
}

CUtf8String operator+(const CUtf8String& left, const char* right)
{
    CUtf8String result(left);
    result += right;
    return result;
}

CUtf8String operator+(const char* left, const CUtf8String& right)
{
    CUtf8String result(left);
    result += right;
    return result;
}

namespace
{
template <typename T> CUtf8String JoinedRight(const CUtf8String& left, T right)
{
    // Copies left and then appends right through operator<<, so numbers and bools are written as
    // operator<< writes them.
    CUtf8String result(left);
    result << right;
    return result;
}

template <typename T> CUtf8String JoinedLeft(T left, const CUtf8String& right)
{
    // Starts empty and streams left before right, so the left value's text comes first, and a char
    // goes in as its byte.
    CUtf8String result;
    result << left;
    result << right;
    return result;
}
} // namespace

CUtf8String operator+(const CUtf8String& left, bool right)
{
    return JoinedRight(left, right);
}
CUtf8String operator+(bool left, const CUtf8String& right)
{
    return JoinedLeft(left, right);
}
CUtf8String operator+(const CUtf8String& left, char right)
{
    return JoinedRight(left, right);
}
CUtf8String operator+(char left, const CUtf8String& right)
{
    return JoinedLeft(left, right);
}
CUtf8String operator+(const CUtf8String& left, int right)
{
    return JoinedRight(left, right);
}
CUtf8String operator+(int left, const CUtf8String& right)
{
    return JoinedLeft(left, right);
}
CUtf8String operator+(const CUtf8String& left, long right)
{
    return JoinedRight(left, right);
}
CUtf8String operator+(long left, const CUtf8String& right)
{
    return JoinedLeft(left, right);
}
CUtf8String operator+(const CUtf8String& left, float right)
{
    return JoinedRight(left, right);
}
CUtf8String operator+(float left, const CUtf8String& right)
{
    return JoinedLeft(left, right);
}
CUtf8String operator+(const CUtf8String& left, double right)
{
    return JoinedRight(left, right);
}
CUtf8String operator+(double left, const CUtf8String& right)
{
    return JoinedLeft(left, right);
}
