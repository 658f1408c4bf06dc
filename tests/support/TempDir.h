#pragma once

#include <string>

namespace quenlark::test
{

// A fresh folder under $TMPDIR (or /tmp), removed with everything in it when the object goes.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_path; }
    // Path of a name inside the folder (no file is created).
    std::string File(const std::string& name) const;
    // Writes `content` to a name inside the folder and returns its path.
    std::string Write(const std::string& name, const std::string& content) const;

private:
    std::string m_path;
};

// Reads a whole file; empty when it cannot be read.
std::string ReadFileText(const std::string& path);

} // namespace quenlark::test
