// Growth cost of CUtf8String appends, and CDiskFile::ReadAll (which appends 1024-byte chunks) on
// large files. Prints its figures and exits 0.

#include "foundation/files/CDiskFile.h"
#include "foundation/text/CUtf8String.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace
{

// Every append adds this many bytes. The totals in main are whole multiples of it, so the loops
// stop exactly at the requested size.
constexpr unsigned kPiece = 100;

// Uses the steady clock, so a change of the system time during a run cannot make the figure jump
// or go negative.
double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Best of a few runs, so that one disturbed run on a shared machine does not skew a ratio.
template <typename F> double BestOf(F run)
{
    // -1 means no good run yet. A negative result marks a failed run and is skipped, so if all
    // five runs fail BestOf returns -1.
    double best = -1;
    for (int i = 0; i < 5; ++i)
    {
        const double seconds = run();
        if (seconds >= 0 && (best < 0 || seconds < best))
            best = seconds;
    }
    return best;
}

// Appends until totalBytes is reached, for example 1,000,000 / 100 = 10,000 appends. The timed
// span includes constructing the string. Returns -1 on the first failed append.
double TimeAppends(unsigned totalBytes)
{
    const std::string piece(kPiece, 'x');
    const auto start = std::chrono::steady_clock::now();
    CUtf8String text;
    for (unsigned done = 0; done < totalBytes; done += kPiece)
    {
        if (!text.Append(piece.c_str()))
        {
            std::printf("append failed at %u bytes\n", done);
            return -1;
        }
    }
    const double seconds = Seconds(start);
    // The length check runs after the clock stops, so it only reports and never changes the
    // result.
    if (text.GetLength() != totalBytes)
        std::printf("unexpected length %u\n", text.GetLength());
    return seconds;
}

// For comparison: an exact-fit policy (allocate length + added + 1, copy, free) on a bare buffer.
double TimeExactFitAppends(unsigned totalBytes)
{
    const std::string piece(kPiece, 'x');
    const auto start = std::chrono::steady_clock::now();
    // Each round allocates exactly length + 101 bytes and copies the old contents. For 1 MB that
    // is 10,000 rounds copying about 100 × 9,999 × 10,000 / 2 ≈ 5 × 10^9 bytes in total, and
    // doubling the size roughly quadruples that.
    char* text = static_cast<char*>(std::malloc(16));
    if (text == nullptr)
        return -1;
    text[0] = '\0';
    unsigned length = 0;
    for (; length < totalBytes; length += kPiece)
    {
        char* grown = static_cast<char*>(std::malloc(length + kPiece + 1));
        if (grown == nullptr)
        {
            std::free(text);
            return -1;
        }
        std::memcpy(grown, text, length);
        std::free(text);
        text = grown;
        std::memcpy(text + length, piece.data(), kPiece);
        // Keeps the buffer NUL-terminated after each append, as a C string would be.
        text[length + kPiece] = '\0';
    }
    const double seconds = Seconds(start);
    std::free(text);
    return seconds;
}

// Writes 100-byte lines (99 'r' plus a newline) until at least `bytes`. For 5,000,000 that is
// exactly 50,000 lines, the size TimeReadAll checks for. Stops at the first short write and fails
// if any write or the close fails.
bool WriteFile(const std::string& path, unsigned bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    std::string line(99, 'r');
    line += '\n';
    bool ok = true;
    for (unsigned written = 0; ok && written < bytes; written += static_cast<unsigned>(line.size()))
        ok = std::fwrite(line.data(), 1, line.size(), file) == line.size();
    return std::fclose(file) == 0 && ok;
}

// The timed span covers constructing and opening the file as well as ReadAll. Returns -1 when
// either the open or the read fails.
double TimeReadAll(const std::string& path, unsigned bytes)
{
    const auto start = std::chrono::steady_clock::now();
    CDiskFile file(path.c_str(), CDiskFile::kModeRead);
    CUtf8String text;
    if (!file.Open() || !file.ReadAll(text))
    {
        std::printf("ReadAll of %s failed\n", path.c_str());
        return -1;
    }
    const double seconds = Seconds(start);
    if (text.GetLength() != bytes)
        std::printf("ReadAll gave %u bytes, expected %u\n", text.GetLength(), bytes);
    return seconds;
}

} // namespace

int main()
{
    constexpr unsigned kMb = 1000 * 1000; // decimal, a whole number of 100-byte pieces
    const double oneMb = BestOf([] { return TimeAppends(kMb); });
    const double tenMb = BestOf([] { return TimeAppends(10 * kMb); });
    std::printf("append 1 MB in %u-byte pieces:  %8.4f s\n", kPiece, oneMb);
    std::printf("append 10 MB in %u-byte pieces: %8.4f s\n", kPiece, tenMb);
    // Printing 0.0 avoids dividing by a failed (-1) or zero 1 MB time.
    std::printf("ratio 10 MB / 1 MB: %.1f (linear growth gives about 10)\n", oneMb > 0 ? tenMb / oneMb : 0.0);

    // Each size runs once rather than best of five, and only up to 2 MB, because the copying grows
    // with the square of the size.
    const double exactOne = TimeExactFitAppends(kMb);
    const double exactTwo = TimeExactFitAppends(2 * kMb);
    std::printf("exact-fit policy, 1 MB: %8.4f s, 2 MB: %8.4f s (ratio %.1f; quadratic gives about 4)\n",
                exactOne, exactTwo, exactOne > 0 ? exactTwo / exactOne : 0.0);

    // mkdtemp rewrites the XXXXXX in place, which is why this is a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/quenlark-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr)
    {
        std::printf("no temporary folder\n");
        // Still exits 0; the append figures are already printed.
        return 0;
    }
    const std::string small = std::string(folder) + CDiskFile::kPathSeparator + "five.txt";
    const std::string large = std::string(folder) + CDiskFile::kPathSeparator + "fifty.txt";
    if (WriteFile(small, 5 * kMb) && WriteFile(large, 50 * kMb))
    {
        const double five = BestOf([&] { return TimeReadAll(small, 5 * kMb); });
        const double fifty = BestOf([&] { return TimeReadAll(large, 50 * kMb); });
        std::printf("CDiskFile::ReadAll 5 MB:  %8.4f s\n", five);
        std::printf("CDiskFile::ReadAll 50 MB: %8.4f s\n", fifty);
        std::printf("ratio 50 MB / 5 MB: %.1f (linear gives about 10)\n", five > 0 ? fifty / five : 0.0);
    }
    else
    {
        std::printf("could not write the test files\n");
    }
    // Both removals run even when writing failed. Removing a file that is not there just fails,
    // and rmdir only succeeds once the folder is empty.
    std::remove(small.c_str());
    std::remove(large.c_str());
    rmdir(folder);
    return 0;
}
