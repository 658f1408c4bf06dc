#pragma once

// The system's own string: a growable, NUL-terminated byte buffer holding UTF-8 text, with
// conversions to and from UTF-16 (char16_t). Lengths and positions are byte counts. Failures are
// reported as false, -1 or null; nothing throws. Memory is malloc-family so that heap copies handed
// out (Dup, DupMid, FormatNew) are released by the caller with free().

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

class CUtf8String
{
public:
    static constexpr unsigned kDefaultCapacity = 16;

    // Construction and life cycle
    CUtf8String();
    CUtf8String(const char* text); // NOLINT: implicit on purpose, texts are passed as literals
    CUtf8String(const char* text, unsigned offset, unsigned count);
    CUtf8String(const CUtf8String& other);
    CUtf8String(CUtf8String&& other) noexcept;
    explicit CUtf8String(const CUtf8String* other);
    CUtf8String(const CUtf8String* other, unsigned offset, unsigned count);
    CUtf8String(const char16_t* wide); // NOLINT
    virtual ~CUtf8String();

    // Heap factories: null when memory runs out.
    static std::unique_ptr<CUtf8String> CreateNew(const char* text);
    static std::unique_ptr<CUtf8String> CreateNew(const char* text, unsigned offset, unsigned count);

    void Reset();
    void Empty();
    // Takes ownership of a malloc'd buffer; length 0 means strlen(buffer), capacity 0 means
    // strlen(buffer) + 1. A null buffer changes nothing (false).
    bool Attach(char* buffer, unsigned length, unsigned capacity);
    bool Reserve(unsigned size);
    bool Resize(unsigned size);

    // Accessors
    const char* GetString() const; // never null
    unsigned GetLength() const { return m_length; }
    unsigned GetCapacity() const { return m_capacity; }
    bool IsEmpty() const { return m_length == 0; }
    const char* GetEncodingName() const { return m_encoding; }
    // Writable text of GetCapacity() bytes. The cached length is not recomputed: write within the
    // current length or re-assign the text afterwards.
    char* GetBuffer();

    // Assign and append
    bool Assign(const char* buffer, unsigned offset, unsigned count);
    bool Assign(const char* text);
    bool Assign(const CUtf8String* other);
    bool Assign(const CUtf8String& other);
    bool AssignWide(const char16_t* buffer, unsigned first, unsigned end);
    bool AssignWide(const char16_t* text);
    bool Append(const char* buffer, unsigned offset, unsigned count);
    bool Append(const char* text);
    bool Append(const CUtf8String* other);
    bool Append(const CUtf8String& other);
    bool AppendWide(const char16_t* buffer, unsigned first, unsigned end);
    bool AppendWide(const char16_t* text);

    CUtf8String& operator=(const CUtf8String& other);
    CUtf8String& operator=(CUtf8String&& other) noexcept;
    CUtf8String& operator=(const char* text);     // null leaves the text as it is
    CUtf8String& operator=(const char16_t* wide); // null empties

    CUtf8String& operator+=(const CUtf8String& other);
    CUtf8String& operator+=(const char* text);
    CUtf8String& operator+=(const char16_t* wide);
    CUtf8String& operator+=(char value); // the byte itself, as operator<< appends it
    CUtf8String& operator+=(bool value);
    CUtf8String& operator+=(int value);
    CUtf8String& operator+=(long value);
    CUtf8String& operator+=(float value);
    // Any other pointer would silently become a bool.
    CUtf8String& operator+=(const void*) = delete;

    CUtf8String& operator<<(const char* text);
    CUtf8String& operator<<(const CUtf8String& other);
    CUtf8String& operator<<(char value);
    CUtf8String& operator<<(bool value);
    CUtf8String& operator<<(int value);
    CUtf8String& operator<<(long value);
    CUtf8String& operator<<(float value);
    CUtf8String& operator<<(double value);
    CUtf8String& operator<<(const void*) = delete;

    // Insertion, deletion, replacement. Insertion happens only before an existing byte
    // (pos < length): nothing is inserted at the end.
    bool Insert(unsigned pos, const char* text);
    bool Insert(unsigned pos, const CUtf8String& text);
    bool Insert(unsigned pos, const char* buffer, unsigned offset, unsigned count);
    bool Insert(unsigned pos, char value);
    bool Insert(unsigned pos, bool value);
    bool Insert(unsigned pos, int value);
    bool Insert(unsigned pos, long value);
    bool Insert(unsigned pos, float value);
    bool Insert(unsigned pos, double value);
    bool Insert(unsigned pos, const void*) = delete;
    bool Delete(unsigned start, unsigned end); // bytes [start, end)
    bool Delete(unsigned pos);
    bool ReplaceRange(unsigned start, unsigned end, const char* text);
    bool Replace(const char* from, const char* to);
    bool Replace(const CUtf8String& from, const CUtf8String& to);
    bool Replace(const CUtf8String& from, const char* to);
    bool Replace(const char* from, const CUtf8String& to);
    void ReplaceChar(char from, char to);
    bool SetAt(unsigned index, char value);
    bool Truncate(unsigned length);

    // Search and comparison: byte positions, -1 when not found.
    char GetAt(unsigned index) const;
    int Find(char value) const;
    int Find(char value, unsigned from) const;
    int Find(const char* text) const;
    int Find(const char* text, unsigned from) const;
    int Find(const CUtf8String& text) const;
    int Find(const CUtf8String& text, unsigned from) const;
    int ReverseFind(char value) const; // never examines index 0
    int ReverseFind(const char* text) const;
    int ReverseFind(const CUtf8String& text, unsigned ignoreLast) const;
    virtual bool Contains(const char* text) const;
    virtual bool Contains(const CUtf8String& text) const;
    bool StartsWith(const char* text) const;
    bool StartsWith(const char* text, unsigned offset) const;
    bool StartsWith(const CUtf8String& text) const;
    bool StartsWith(const CUtf8String& text, unsigned offset) const;
    bool EndsWith(const char* text) const;
    bool EndsWith(const CUtf8String& text) const;
    int Compare(const char* text) const; // -1, 0, 1; null gives -1
    int Compare(const CUtf8String& text) const;
    bool Equals(const char* text) const;
    bool Equals(const CUtf8String& text) const;
    int CompareNoCase(const char* text) const; // null compares as ""
    int CompareNoCase(const CUtf8String& text) const;
    bool EqualsNoCase(const char* text) const;
    bool EqualsNoCase(const CUtf8String& text) const;

    // Case, trimming, copies
    void MakeLower();
    void MakeUpper();
    bool Trim();
    bool TrimTrailingNewlines();
    char* Dup() const;                                // caller frees
    char* DupMid(unsigned start) const;               // [start, length), caller frees
    char* DupMid(unsigned start, unsigned end) const; // [start, end), caller frees
    // UTF-16 copy owned by the string, valid until the next change or the next GetWide call.
    const char16_t* GetWide() const;
    bool Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool WriteTo(FILE* stream) const;

    // Running keys of the text scrambler (TextScrambler.h).
    std::uint16_t& EncodeKey() { return m_encodeKey; }
    std::uint16_t& DecodeKey() { return m_decodeKey; }

private:
    // Text of one number in the C locale, into a buffer of kNumberTextSize bytes.
    static constexpr std::uint64_t kMaxCapacity = UINT32_MAX;
    static constexpr std::size_t kNumberTextSize = 400; // "%f" of any double fits
    static int FormatNumber(char* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool IsOwnBytes(const char* pointer) const;
    bool InitBuffer(unsigned capacity);
    void FreeWide() const;
    bool GrowFor(unsigned needed);
    bool ConvertWideInto(const char16_t* buffer, unsigned first, unsigned end);
    bool InsertBytes(unsigned pos, const char* bytes, unsigned count);

    char m_encoding[16];
    char* m_text;
    std::uint32_t m_capacity;
    std::uint32_t m_length;
    mutable char16_t* m_wide;
    std::uint16_t m_encodeKey;
    std::uint16_t m_decodeKey;
};

// printf-style formatting (C locale) into a new heap text; null when memory runs out. Caller frees.
char* FormatNew(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Byte-wise ASCII case change of a bare NUL-terminated text; returns it.
char* MakeLower(char* text);
char* MakeUpper(char* text);

CUtf8String operator+(const CUtf8String& left, const CUtf8String& right);
CUtf8String operator+(const CUtf8String& left, const char* right);
CUtf8String operator+(const char* left, const CUtf8String& right);
CUtf8String operator+(const CUtf8String& left, bool right);
CUtf8String operator+(bool left, const CUtf8String& right);
CUtf8String operator+(const CUtf8String& left, char right);
CUtf8String operator+(char left, const CUtf8String& right);
CUtf8String operator+(const CUtf8String& left, int right);
CUtf8String operator+(int left, const CUtf8String& right);
CUtf8String operator+(const CUtf8String& left, long right);
CUtf8String operator+(long left, const CUtf8String& right);
CUtf8String operator+(const CUtf8String& left, float right);
CUtf8String operator+(float left, const CUtf8String& right);
CUtf8String operator+(const CUtf8String& left, double right);
CUtf8String operator+(double left, const CUtf8String& right);
CUtf8String operator+(const CUtf8String& left, const void* right) = delete;
CUtf8String operator+(const void* left, const CUtf8String& right) = delete;
