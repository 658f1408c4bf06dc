#pragma once

// A program version of three numbers, as the built-in version and as the update host's version
// file ("version.txt": lines "major=", "minor=" and "release=") give it. Versions compare by
// major, then minor, then release.

#include "foundation/files/CDiskFile.h"

#include <compare>

class CVersion
{
public:
    // The version file's name in the temporary folder.
    static constexpr const char* kFileName = "version.txt";
    // This build's version; it follows the project VERSION in the top CMakeLists.txt.
    static constexpr const char* kBuiltInText = "0.1.0";

    // 0.0.0
    CVersion();
    CVersion(int major, int minor, int release);
    // Reads a version file; a number the file does not give is 0, so an unreadable file is 0.0.0.
    explicit CVersion(const CDiskFile& file);
    // "major.minor.release"; a missing or unusable number is 0.
    explicit CVersion(const char* text);
    virtual ~CVersion() = default;

    static CVersion BuiltIn() { return CVersion(kBuiltInText); }

    int GetMajor() const { return m_major; }
    int GetMinor() const { return m_minor; }
    int GetRelease() const { return m_release; }

    bool operator==(const CVersion& other) const = default;
    std::strong_ordering operator<=>(const CVersion& other) const = default;

private:
    int m_major;
    int m_minor;
    int m_release;
};
