#pragma once

// The system clipboard as the clipboard functions (Clipboard.h) see it: opened and closed around
// each use, holding text in a narrow and a Unicode format. The window layer installs an
// implementation over the toolkit's clipboard; until then an in-process clipboard serves.

#include <string>

class IClipboardPort
{
public:
    enum class TextFormat
    {
        Narrow,  // bytes in the platform's narrow encoding
        Unicode, // UTF-16
    };

    virtual ~IClipboardPort() = default;

    // False when the clipboard cannot be had now.
    virtual bool Open() = 0;
    virtual void Close() = 0;
    virtual bool IsFormatAvailable(TextFormat format) = 0;
    // False when that format is not on the clipboard.
    virtual bool GetNarrowText(std::string& out) = 0;
    virtual bool GetUnicodeText(std::u16string& out) = 0;
    // Removes everything from the clipboard.
    virtual bool Clear() = 0;
    virtual bool SetUnicodeText(const std::u16string& text) = 0;
};
