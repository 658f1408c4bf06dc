/*
 * Base64 for strings and files, working in groups of three bytes and four characters. EncodeLines
 * writes whole groups with CR LF after every 18 of them. CDecoder gathers alphabet characters into
 * groups of four sextets and carries a partial group across Feed calls until Finish decodes it.
 * The string forms size one heap buffer for the whole text. The file forms reopen both files
 * through OpenPair and stream fixed chunks: each encoder chunk holds whole lines, and the decoder
 * carries partial groups from one chunk to the next.
 */
#include "foundation/codecs/Base64.h"

#include "foundation/files/CDiskFile.h"

#include <cstdlib>
#include <cstring>

namespace
{

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kGroupsPerLine = 18; // 72 characters
// 54 input bytes fill one 72-character line.
constexpr unsigned kLineBytes = 3 * kGroupsPerLine;

// 6-bit value of an alphabet character, -1 for anything else ("=" included).
int SextetOf(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
    {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z')
    {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9')
    {
        return c - '0' + 52;
    }
    if (c == '+')
    {
        return 62;
    }
    if (c == '/')
    {
        return 63;
    }
    return -1;
}

size_t EncodedSize(size_t length)
{
    // Example: 100 bytes make 34 groups (the last partial) on 2 lines, so 136 + 4 = 140
    // characters; zero bytes give zero.
    size_t groups = (length + 2) / 3;
    size_t lines = (groups + kGroupsPerLine - 1) / kGroupsPerLine;
    return 4 * groups + 2 * lines;
}

// Writes the encoding of `length` bytes, line breaks included, into `out` (EncodedSize bytes).
size_t EncodeLines(const unsigned char* bytes, size_t length, char* out)
{
    char* cursor = out;
    int groupsOnLine = 0;
    for (size_t i = 0; i < length; i += 3)
    {
        size_t left = length - i;
        Base64EncodeGroup(bytes + i, cursor, left < 3 ? static_cast<int>(left) : 3);
        cursor += 4;
        if (++groupsOnLine == kGroupsPerLine)
        {
            *cursor++ = '\r';
            *cursor++ = '\n';
            groupsOnLine = 0;
        }
    }
    // A partial last line still gets its CR LF, so the count written equals EncodedSize.
    if (groupsOnLine > 0)
    {
        *cursor++ = '\r';
        *cursor++ = '\n';
    }
    return static_cast<size_t>(cursor - out);
}

// Streaming decoder state: collects sextets and emits bytes per full group.
struct CDecoder
{
    unsigned char sextets[4] = {};
    // Sextets gathered so far, 0 to 3 between calls; it survives across Feed calls, so a group
    // split between two buffers is completed by the next call.
    int held = 0;

    // Feeds characters; writes decoded bytes to `out` (room for 3 * length / 4 + 3) and returns
    // their count.
    size_t Feed(const unsigned char* text, size_t length, unsigned char* out)
    {
        unsigned char* cursor = out;
        for (size_t i = 0; i < length; ++i)
        {
            int value = SextetOf(text[i]);
            if (value < 0)
            {
                // "=", CR, LF and any other byte outside the alphabet are dropped without closing
                // the group, so padding never decodes as data.
                continue;
            }
            sextets[held++] = static_cast<unsigned char>(value);
            if (held == 4)
            {
                Base64DecodeGroup(sextets, cursor);
                cursor += 3;
                held = 0;
            }
        }
        return static_cast<size_t>(cursor - out);
    }

    // A final group of two or three characters gives one or two bytes; one character gives none.
    size_t Finish(unsigned char* out)
    {
        // Two sextets carry 12 bits, enough for one byte, and three carry 18, enough for two; the
        // missing sextets are zeroed so values left from an earlier group cannot reach these
        // bytes.
        size_t count = held >= 2 ? static_cast<size_t>(held - 1) : 0;
        if (count > 0)
        {
            for (int i = held; i < 4; ++i)
            {
                sextets[i] = 0;
            }
            unsigned char bytes[3];
            Base64DecodeGroup(sextets, bytes);
            std::memcpy(out, bytes, count);
        }
        held = 0;
        return count;
    }
};

bool WriteAll(CDiskFile& out, const void* bytes, size_t length)
{
    unsigned count = static_cast<unsigned>(length);
    return out.Write(bytes, &count) && count == length;
}

// Fills `buffer` as far as the file allows; the count read, or -1 on a read error.
long ReadFull(CDiskFile& in, unsigned char* buffer, unsigned size)
{
    unsigned total = 0;
    while (total < size)
    {
        unsigned count = size - total;
        // A read may return fewer bytes than asked for, so reading repeats until the buffer is
        // full, the file ends or a read fails.
        if (!in.Read(buffer + total, &count))
        {
            return -1;
        }
        if (count == CDiskFile::kEndOfFile)
        {
            break;
        }
        total += count;
    }
    return static_cast<long>(total);
}

bool OpenPair(CDiskFile& in, CDiskFile& out)
{
    in.Close();
    out.Close();
    in.SetMode(CDiskFile::kModeRead);
    out.SetMode(CDiskFile::kModeWrite);
    return in.Open() && out.Open();
}

} // namespace

void Base64EncodeGroup(const unsigned char* in, char* out, int count)
{
    unsigned b0 = in[0];
    unsigned b1 = count > 1 ? in[1] : 0;
    unsigned b2 = count > 2 ? in[2] : 0;
    out[0] = kAlphabet[b0 >> 2];
    out[1] = kAlphabet[((b0 & 0x03) << 4) | (b1 >> 4)];
    // Example: "M" (0x4D) encodes as "TQ==" and "Ma" as "TWE=".
    out[2] = count > 1 ? kAlphabet[((b1 & 0x0F) << 2) | (b2 >> 6)] : '=';
    out[3] = count > 2 ? kAlphabet[b2 & 0x3F] : '=';
}

void Base64DecodeGroup(const unsigned char* in, unsigned char* out)
{
    out[0] = static_cast<unsigned char>((in[0] << 2) | (in[1] >> 4));
    out[1] = static_cast<unsigned char>((in[1] << 4) | (in[2] >> 2));
    out[2] = static_cast<unsigned char>((in[2] << 6) | in[3]);
}

bool Base64Encode(const CUtf8String& input, CUtf8String& output)
{
    output.Empty();
    size_t length = input.GetLength();
    size_t size = EncodedSize(length);
    if (size >= 0xFFFFFFFFu)
    {
        return false; // the string could not hold it
    }
    char* text = static_cast<char*>(std::malloc(size + 1));
    if (text == nullptr)
    {
        return false;
    }
    size_t written = EncodeLines(reinterpret_cast<const unsigned char*>(input.GetString()), length, text);
    text[written] = '\0';
    // The buffer is freed here only when Attach fails; on success it stays with output.
    bool ok = output.Attach(text, 0, static_cast<unsigned>(written + 1));
    if (!ok)
    {
        std::free(text);
    }
    return ok;
}

CUtf8String Base64Encode(CUtf8String input)
{
    CUtf8String output;
    Base64Encode(input, output);
    return output;
}

bool Base64Decode(CUtf8String& input, CUtf8String& output)
{
    output.Empty();
    // The NULs left in place of CR and LF lie outside the alphabet, so Feed skips them.
    input.ReplaceChar('\r', '\0');
    input.ReplaceChar('\n', '\0');
    size_t length = input.GetLength();
    // Example: 8 characters give room for 10 bytes, while at most 6 can decode.
    unsigned char* bytes = static_cast<unsigned char*>(std::malloc(length / 4 * 3 + 4));
    if (bytes == nullptr)
    {
        return false;
    }
    CDecoder decoder;
    size_t count = decoder.Feed(reinterpret_cast<const unsigned char*>(input.GetString()), length, bytes);
    count += decoder.Finish(bytes + count);
    // One append: the string stops at the first NUL of the decoded bytes and takes nothing after it.
    bool ok = output.Append(reinterpret_cast<const char*>(bytes), 0, static_cast<unsigned>(count));
    std::free(bytes);
    return ok;
}

CUtf8String Base64Decode(CUtf8String input)
{
    CUtf8String output;
    Base64Decode(input, output);
    return output;
}

bool Base64EncodeFile(CDiskFile& in, CDiskFile& out)
{
    if (!OpenPair(in, out))
    {
        return false;
    }
    // Whole lines per chunk, so the line breaks fall where a one-piece encoding puts them.
    unsigned char chunk[kLineBytes * 32];
    // 32 lines of 54 bytes encode to 32 lines of 72 characters plus CR LF each, which is 2368
    // bytes, this buffer's size.
    char text[(kLineBytes * 32 / 3) * 4 + 2 * 32];
    while (true)
    {
        long got = ReadFull(in, chunk, sizeof chunk);
        if (got < 0)
        {
            return false;
        }
        if (got == 0)
        {
            return true;
        }
        size_t written = EncodeLines(chunk, static_cast<size_t>(got), text);
        if (!WriteAll(out, text, written))
        {
            return false;
        }
        if (static_cast<size_t>(got) < sizeof chunk)
        {
            return true;
        }
    }
}

bool Base64DecodeFile(CDiskFile& in, CDiskFile& out)
{
    if (!OpenPair(in, out))
    {
        return false;
    }
    CDecoder decoder;
    unsigned char text[4096];
    // At most 1024 groups complete per chunk, even with three sextets carried in; the four spare
    // bytes take Finish's output.
    unsigned char bytes[sizeof text / 4 * 3 + 4];
    while (true)
    {
        long got = ReadFull(in, text, sizeof text);
        if (got < 0)
        {
            return false;
        }
        size_t count = decoder.Feed(text, static_cast<size_t>(got), bytes);
        // Only a short chunk flushes the decoder. A file whose size is a multiple of 4096 ends
        // with a further read of zero bytes, and that read reaches this branch.
        if (static_cast<size_t>(got) < sizeof text)
        {
            count += decoder.Finish(bytes + count);
            return WriteAll(out, bytes, count);
        }
        if (!WriteAll(out, bytes, count))
        {
            return false;
        }
    }
}
