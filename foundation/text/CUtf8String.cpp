/*
 * Holds a growable, NUL-terminated UTF-8 text that may lack a buffer after a move. It also caches
 * a UTF-16 copy that every modifying method frees through FreeWide. Assign, Append and Format all
 * size the buffer through GrowFor, which grows it geometrically. They copy through memmove and
 * re-aim a source that lies inside the buffer, so a string can be built from its own bytes. Wide
 * input is converted chunk by chunk in ConvertWideInto. All printf-style formatting runs in the C
 * locale.
 */
#include "foundation/text/CUtf8String.h"

#include "foundation/text/UtfConversion.h"

#include <clocale>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <locale.h>
#include <new>

namespace
{

constexpr const char kEncodingUtf8[] = "UTF-8";

locale_t CLocale()
{
    // The C locale object is created once and never freed; if creation fails, formatting falls
    // back to the thread's current locale.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// Formatting always runs in the C locale, whatever the GUI toolkit set for the process, so that
// "%f" never turns into "1,5". uselocale only affects the calling thread.
int FormatInCLocale(char* out, std::size_t size, const char* format, va_list args)
{
    const locale_t cLocale = CLocale();
    // uselocale returns the previous setting, which is restored right after formatting.
    const locale_t previous = cLocale != nullptr ? uselocale(cLocale) : nullptr;
    const int result = std::vsnprintf(out, size, format, args);
    if (cLocale != nullptr)
    {
        uselocale(previous);
    }
    return result;
}

unsigned WideLength(const char16_t* text)
{
    unsigned length = 0;
    // Counts UTF-16 units up to the terminating 0; a surrogate pair counts as two.
    while (text[length] != 0)
    {
        ++length;
    }
    return length;
}

} // namespace

int CUtf8String::FormatNumber(char* out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Output longer than kNumberTextSize - 1 bytes is cut off by vsnprintf.
    const int result = FormatInCLocale(out, kNumberTextSize, format, args);
    va_end(args);
    return result;
}

// ---------------------------------------------------------------------------------------------
// Construction and life cycle

CUtf8String::CUtf8String()
    : m_encoding{}, m_text(nullptr), m_capacity(0), m_length(0), m_wide(nullptr), m_encodeKey(0),
      m_decodeKey(0)
{
    InitBuffer(kDefaultCapacity);
}

CUtf8String::CUtf8String(const char* text) : CUtf8String()
{
    if (text != nullptr)
    {
        Assign(text);
    }
}

CUtf8String::CUtf8String(const char* text, unsigned offset, unsigned count) : CUtf8String()
{
    if (text != nullptr)
    {
        Assign(text, offset, count);
    }
}

CUtf8String::CUtf8String(const CUtf8String& other) : CUtf8String()
{
    Assign(other);
}

CUtf8String::CUtf8String(CUtf8String&& other) noexcept
    : m_encoding{}, m_text(other.m_text), m_capacity(other.m_capacity), m_length(other.m_length),
      m_wide(nullptr), m_encodeKey(0), m_decodeKey(0)
{
    // The moved-from string is left without a buffer; every operation copes with that.
    other.m_text = nullptr;
    other.m_capacity = 0;
    other.m_length = 0;
    other.FreeWide();
}

CUtf8String::CUtf8String(const CUtf8String* other) : CUtf8String()
{
    if (other != nullptr)
    {
        Assign(*other);
    }
}

CUtf8String::CUtf8String(const CUtf8String* other, unsigned offset, unsigned count) : CUtf8String()
{
    if (other != nullptr && offset <= other->m_length)
    {
        const unsigned available = other->m_length - offset;
        // The count is clamped to what lies past offset; an offset beyond the length leaves the
        // string empty.
        Assign(other->GetString(), offset, count < available ? count : available);
    }
}

CUtf8String::CUtf8String(const char16_t* wide) : CUtf8String()
{
    if (wide != nullptr)
    {
        AssignWide(wide);
    }
}

CUtf8String::~CUtf8String()
{
    std::free(m_text);
    FreeWide();
}

std::unique_ptr<CUtf8String> CUtf8String::CreateNew(const char* text)
{
    std::unique_ptr<CUtf8String> created(new (std::nothrow) CUtf8String(text));
    // Returns null when the object could not be allocated or ended up without a buffer.
    if (created != nullptr && created->m_text == nullptr)
    {
        created.reset();
    }
    return created;
}

std::unique_ptr<CUtf8String> CUtf8String::CreateNew(const char* text, unsigned offset, unsigned count)
{
    std::unique_ptr<CUtf8String> created(new (std::nothrow) CUtf8String(text, offset, count));
    if (created != nullptr && created->m_text == nullptr)
    {
        created.reset();
    }
    return created;
}

bool CUtf8String::InitBuffer(unsigned capacity)
{
    m_text = static_cast<char*>(std::malloc(capacity));
    if (m_text == nullptr)
    {
        m_capacity = 0;
        m_length = 0;
        return false;
    }
    m_capacity = capacity;
    m_length = 0;
    // Every buffer holds a NUL right after the text, starting with an empty one.
    m_text[0] = '\0';
    return true;
}

void CUtf8String::FreeWide() const
{
    std::free(m_wide);
    m_wide = nullptr;
}

void CUtf8String::Reset()
{
    std::free(m_text);
    m_text = nullptr;
    FreeWide();
    // Unlike Empty, this gives up a large buffer and starts over with the default capacity.
    InitBuffer(kDefaultCapacity);
}

void CUtf8String::Empty()
{
    FreeWide();
    m_length = 0;
    // A moved-from string has no buffer, so only the length is reset.
    if (m_text != nullptr)
    {
        m_text[0] = '\0';
    }
}

bool CUtf8String::Attach(char* buffer, unsigned length, unsigned capacity)
{
    if (buffer == nullptr)
        return false;
    if (length == 0)
    {
        // A length of 0 means the text length is taken from the buffer's own NUL.
        length = static_cast<unsigned>(std::strlen(buffer));
    }
    if (capacity == 0)
    {
        capacity = length + 1;
    }
    if (capacity <= length)
    {
        return false; // no room for the NUL: refusing keeps the invariant
    }
    // The buffer is owned from here on and later released with free or realloc, so it must come
    // from malloc.
    std::free(m_text);
    FreeWide();
    m_text = buffer;
    m_length = length;
    m_capacity = capacity;
    m_text[m_length] = '\0';
    return true;
}

bool CUtf8String::Reserve(unsigned size)
{
    // Unlike GrowFor, the new capacity is exactly the size asked for, and nothing is ever shrunk.
    if (size <= m_capacity)
        return true;
    char* grown = static_cast<char*>(std::realloc(m_text, size));
    if (grown == nullptr)
        return false;
    m_text = grown;
    m_capacity = size;
    m_text[m_length] = '\0';
    return true;
}

// Internal growth is geometric so that a long run of appends costs amortised linear time; an
// exact-fit policy re-copies the whole text on every append.
bool CUtf8String::GrowFor(unsigned needed)
{
    if (needed <= m_capacity && m_text != nullptr)
        return true;
    // Example: with capacity 100, needing 150 gives 200, while needing 300 gives exactly 300.
    std::uint64_t target = static_cast<std::uint64_t>(m_capacity) * 2;
    if (target < needed)
    {
        target = needed;
    }
    if (target < kDefaultCapacity)
    {
        target = kDefaultCapacity;
    }
    if (target > kMaxCapacity)
    {
        target = kMaxCapacity;
    }
    char* grown = static_cast<char*>(std::realloc(m_text, static_cast<std::size_t>(target)));
    if (grown == nullptr && target > needed)
    {
        target = needed; // memory is tight: try the exact size before giving up
        grown = static_cast<char*>(std::realloc(m_text, static_cast<std::size_t>(target)));
    }
    if (grown == nullptr)
        return false;
    // A null buffer means a moved-from string, whose length is treated as 0.
    if (m_text == nullptr)
    {
        m_length = 0;
    }
    m_text = grown;
    m_capacity = static_cast<std::uint32_t>(target);
    m_text[m_length] = '\0';
    return true;
}

bool CUtf8String::Resize(unsigned size)
{
    if (size == 0)
    {
        return false; // a buffer must at least hold the NUL
    }
    char* resized = static_cast<char*>(std::realloc(m_text, size));
    if (resized == nullptr)
        return false;
    FreeWide();
    if (m_text == nullptr)
    {
        m_length = 0;
    }
    m_text = resized;
    m_capacity = size;
    // Shrinking cuts the text: with size 5 and length 10, the length becomes 4.
    if (m_length > size - 1)
    {
        m_length = size - 1;
    }
    m_text[m_length] = '\0';
    return true;
}

const char* CUtf8String::GetString() const
{
    return m_text != nullptr ? m_text : "";
}

char* CUtf8String::GetBuffer()
{
    if (m_text == nullptr)
    {
        InitBuffer(kDefaultCapacity);
    }
    // The caller may change the bytes, so the cached wide copy is dropped; the length is not
    // updated.
    FreeWide();
    return m_text;
}

// ---------------------------------------------------------------------------------------------
// Assign and append

// Pointer into this string's buffer? std::less gives a total order over unrelated pointers.
bool CUtf8String::IsOwnBytes(const char* pointer) const
{
    if (m_text == nullptr)
        return false;
    std::less<const char*> less;
    // A pointer one past the capacity is outside, so the range is half-open.
    return !less(pointer, m_text) && less(pointer, m_text + m_capacity);
}

bool CUtf8String::Assign(const char* buffer, unsigned offset, unsigned count)
{
    if (buffer == nullptr)
        return false;
    const char* source = buffer + offset;
    // The copy stops at a NUL in the source and the length follows what was copied, so the text
    // never counts bytes that were never written.
    const unsigned copied = static_cast<unsigned>(strnlen(source, count));
    const bool inside = IsOwnBytes(source);
    // The offset is taken before GrowFor because realloc may move the buffer.
    const std::size_t index = inside ? static_cast<std::size_t>(source - m_text) : 0;
    if (!GrowFor(copied + 1))
        return false;
    if (inside)
    {
        source = m_text + index;
    }
    FreeWide();
    std::memmove(m_text, source, copied);
    m_length = copied;
    m_text[m_length] = '\0';
    return true;
}

bool CUtf8String::Assign(const char* text)
{
    if (text == nullptr)
    {
        Empty();
        return true;
    }
    // A count of max - 1 keeps copied + 1 within unsigned.
    return Assign(text, 0, std::numeric_limits<unsigned>::max() - 1);
}

bool CUtf8String::Assign(const CUtf8String* other)
{
    if (other == nullptr)
        return false;
    return Assign(*other);
}

bool CUtf8String::Assign(const CUtf8String& other)
{
    // Self-assignment is a no-op; without this check GrowFor could move the very bytes being
    // copied.
    if (&other == this)
        return true;
    if (!GrowFor(other.m_length + 1))
        return false;
    FreeWide();
    if (other.m_length > 0)
    {
        std::memcpy(m_text, other.m_text, other.m_length);
    }
    m_length = other.m_length;
    m_text[m_length] = '\0';
    return true;
}

bool CUtf8String::ConvertWideInto(const char16_t* buffer, unsigned first, unsigned end)
{
    // The old wide copy is freed only at the end: it may be the very source being converted.
    const char16_t* source = buffer + first;
    const char16_t* sourceEnd = buffer + end;
    // Room for one byte per unit first (ASCII text fits in one pass); geometric growth after that.
    const std::uint64_t initial = static_cast<std::uint64_t>(m_length) + (end - first) + 1;
    if (!GrowFor(static_cast<unsigned>(initial > kMaxCapacity ? kMaxCapacity : initial)))
        return false;
    bool ok = true;
    while (source < sourceEnd)
    {
        char* target = m_text + m_length;
        char* targetEnd = m_text + m_capacity - 1; // keep room for the NUL
        const UtfConversionResult result =
            ConvertUtf16ToUtf8(&source, sourceEnd, &target, targetEnd, IsLenientUtfConversion() ? 1 : 0);
        m_length = static_cast<std::uint32_t>(target - m_text);
        if (result == UtfTargetExhausted)
        {
            // GrowFor with one more byte than the capacity doubles it, so the loop repeats only a
            // few times.
            if (m_capacity == kMaxCapacity || !GrowFor(m_capacity + 1))
            {
                ok = false;
                break;
            }
            continue;
        }
        if (result == UtfSourceIllegal)
        {
            ok = false;
        }
        // Source exhausted: a high surrogate as the last unit is dropped.
        break;
    }
    m_text[m_length] = '\0';
    FreeWide();
    if (ok)
    {
        // The encoding is recorded only when the whole source converted cleanly.
        std::memcpy(m_encoding, kEncodingUtf8, sizeof(kEncodingUtf8));
    }
    return ok;
}

bool CUtf8String::AssignWide(const char16_t* buffer, unsigned first, unsigned end)
{
    if (buffer == nullptr || first > end)
        return false;
    // AssignWide empties the text first and then reuses the append path.
    m_length = 0;
    if (m_text != nullptr)
    {
        m_text[0] = '\0';
    }
    return ConvertWideInto(buffer, first, end);
}

bool CUtf8String::AssignWide(const char16_t* text)
{
    if (text == nullptr)
        return false;
    return AssignWide(text, 0, WideLength(text));
}

bool CUtf8String::Append(const char* buffer, unsigned offset, unsigned count)
{
    if (buffer == nullptr)
        return false;
    const char* source = buffer + offset;
    const unsigned copied = static_cast<unsigned>(strnlen(source, count));
    // The sum is taken in 64 bits so that a length near the maximum cannot wrap.
    const std::uint64_t needed = static_cast<std::uint64_t>(m_length) + copied + 1;
    if (needed > kMaxCapacity)
        return false;
    // Appending a piece of this very string: re-aim the source after the buffer moved.
    const bool inside = IsOwnBytes(source);
    const std::size_t index = inside ? static_cast<std::size_t>(source - m_text) : 0;
    if (!GrowFor(static_cast<unsigned>(needed)))
        return false;
    if (inside)
    {
        source = m_text + index;
    }
    FreeWide();
    std::memmove(m_text + m_length, source, copied);
    m_length += copied;
    m_text[m_length] = '\0';
    return true;
}

bool CUtf8String::Append(const char* text)
{
    return Append(text, 0, std::numeric_limits<unsigned>::max() - 1);
}

bool CUtf8String::Append(const CUtf8String* other)
{
    if (other == nullptr)
        return false;
    return Append(*other);
}

bool CUtf8String::Append(const CUtf8String& other)
{
    // strnlen stops at the first NUL even when the count is the full length.
    return Append(other.GetString(), 0, other.m_length);
}

bool CUtf8String::AppendWide(const char16_t* buffer, unsigned first, unsigned end)
{
    if (buffer == nullptr || first > end)
        return false;
    return ConvertWideInto(buffer, first, end);
}

bool CUtf8String::AppendWide(const char16_t* text)
{
    if (text == nullptr)
        return false;
    return AppendWide(text, 0, WideLength(text));
}

CUtf8String& CUtf8String::operator=(const CUtf8String& other)
{
    // A moved-from source leaves this string empty but keeps its buffer.
    if (other.m_text == nullptr)
    {
        Empty();
    }
    else
    {
        Assign(other);
    }
    return *this;
}

CUtf8String& CUtf8String::operator=(CUtf8String&& other) noexcept
{
    if (&other != this)
    {
        std::free(m_text);
        FreeWide();
        m_text = other.m_text;
        m_capacity = other.m_capacity;
        m_length = other.m_length;
        other.m_text = nullptr;
        other.m_capacity = 0;
        other.m_length = 0;
        other.FreeWide();
    }
    return *this;
}

CUtf8String& CUtf8String::operator=(const char* text)
{
    if (text == nullptr)
    {
        Reserve(32);
    }
    else
    {
        Assign(text);
    }
    return *this;
}

CUtf8String& CUtf8String::operator=(const char16_t* wide)
{
    if (wide == nullptr)
    {
        Empty();
    }
    else
    {
        AssignWide(wide);
    }
    return *this;
}

CUtf8String& CUtf8String::operator+=(const CUtf8String& other)
{
    Append(other);
    return *this;
}

CUtf8String& CUtf8String::operator+=(const char* text)
{
    Append(text);
    return *this;
}

CUtf8String& CUtf8String::operator+=(const char16_t* wide)
{
    AppendWide(wide);
    return *this;
}

CUtf8String& CUtf8String::operator+=(char value)
{
    // Appending the NUL character adds nothing, since strnlen counts it as length 0.
    Append(&value, 0, 1);
    return *this;
}

CUtf8String& CUtf8String::operator+=(bool value)
{
    Append(value ? "true" : "false");
    return *this;
}

CUtf8String& CUtf8String::operator+=(int value)
{
    char text[kNumberTextSize];
    if (FormatNumber(text, "%d", value) >= 0)
    {
        Append(text);
    }
    return *this;
}

CUtf8String& CUtf8String::operator+=(long value)
{
    char text[kNumberTextSize];
    if (FormatNumber(text, "%ld", value) >= 0)
    {
        Append(text);
    }
    return *this;
}

CUtf8String& CUtf8String::operator+=(float value)
{
    char text[kNumberTextSize];
    if (FormatNumber(text, "%f", static_cast<double>(value)) >= 0)
    {
        Append(text);
    }
    return *this;
}

CUtf8String& CUtf8String::operator<<(const char* text)
{
    Append(text);
    return *this;
}

CUtf8String& CUtf8String::operator<<(const CUtf8String& other)
{
    Append(other);
    return *this;
}

CUtf8String& CUtf8String::operator<<(char value)
{
    return *this += value;
}

CUtf8String& CUtf8String::operator<<(bool value)
{
    return *this += value;
}

CUtf8String& CUtf8String::operator<<(int value)
{
    return *this += value;
}

CUtf8String& CUtf8String::operator<<(long value)
{
    return *this += value;
}

CUtf8String& CUtf8String::operator<<(float value)
{
    return *this += value;
}

CUtf8String& CUtf8String::operator<<(double value)
{
    char text[kNumberTextSize];
    if (FormatNumber(text, "%f", value) >= 0)
    {
        Append(text);
    }
    return *this;
}

const char16_t* CUtf8String::GetWide() const
{
    // Each call frees the copy the previous call returned, so earlier pointers become invalid.
    FreeWide();
    // A UTF-8 byte never yields more than one UTF-16 unit, so length + 1 units always suffice.
    m_wide = static_cast<char16_t*>(std::malloc((static_cast<std::size_t>(m_length) + 1) * sizeof(char16_t)));
    if (m_wide == nullptr)
        return nullptr;
    const char* source = GetString();
    char16_t* target = m_wide;
    // Conversion ends at a truncated or ill-formed sequence, keeping what came before it.
    ConvertUtf8ToUtf16(&source, source + m_length, &target, m_wide + m_length,
                       IsLenientUtfConversion() ? 1 : 0);
    *target = 0;
    return m_wide;
}

bool CUtf8String::Format(const char* format, ...)
{
    FreeWide();
    // Only the length is cleared; the bytes stay in place for arguments that point into them.
    m_length = 0;
    if (format == nullptr)
    {
        Empty();
        return false;
    }
    // The old text stays untouched until the result is complete, so an argument may be this very
    // string's text. Short results go through a stack buffer; for long ones vsnprintf's returned
    // length sizes the buffer in one step.
    char small[256];
    va_list args;
    va_start(args, format);
    va_list retry;
    // The argument list is consumed by the first vsnprintf, so a copy is kept for the second pass.
    va_copy(retry, args);
    const int written = FormatInCLocale(small, sizeof(small), format, args);
    va_end(args);
    bool ok = written >= 0;
    if (ok && static_cast<std::size_t>(written) < sizeof(small))
    {
        // GrowFor keeps the old bytes, since m_length is 0, and the copy then overwrites them.
        ok = GrowFor(static_cast<unsigned>(written) + 1);
        if (ok)
        {
            std::memcpy(m_text, small, static_cast<std::size_t>(written) + 1);
        }
    }
    else if (ok)
    {
        const std::size_t needed = static_cast<std::size_t>(written) + 1;
        const std::size_t capacity = needed > m_capacity ? needed : m_capacity;
        char* larger = static_cast<char*>(std::malloc(capacity));
        // Formatting into a fresh buffer keeps the old text readable for the arguments; the result
        // must match the first length.
        ok = larger != nullptr && FormatInCLocale(larger, needed, format, retry) == written;
        if (ok)
        {
            std::free(m_text);
            m_text = larger;
            m_capacity = static_cast<std::uint32_t>(capacity);
        }
        else
        {
            std::free(larger);
        }
    }
    va_end(retry);
    if (!ok)
    {
        Empty();
        return false;
    }
    // A NUL written by the format, such as %c with 0, ends the length there.
    m_length = static_cast<std::uint32_t>(std::strlen(m_text));
    return true;
}

bool CUtf8String::WriteTo(FILE* stream) const
{
    if (stream == nullptr)
        return false;
    // Only the text bytes are written, without the NUL; a partial write returns false.
    return std::fwrite(GetString(), 1, m_length, stream) == m_length;
}

// ---------------------------------------------------------------------------------------------
// Free functions

char* FormatNew(const char* format, ...)
{
    if (format == nullptr)
        return nullptr;
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    // A null buffer and size 0 only measure the result, which sizes the allocation.
    const int length = FormatInCLocale(nullptr, 0, format, args);
    va_end(args);
    char* text = nullptr;
    if (length >= 0)
    {
        text = static_cast<char*>(std::malloc(static_cast<std::size_t>(length) + 1));
        // The caller frees the returned text with free; null means the format failed or memory ran
        // out.
        if (text != nullptr && FormatInCLocale(text, static_cast<std::size_t>(length) + 1, format, again) < 0)
        {
            std::free(text);
            text = nullptr;
        }
    }
    va_end(again);
    return text;
}
