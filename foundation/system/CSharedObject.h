#pragma once

// A library loaded at run time (dlopen with RTLD_NOW), its symbols looked up by name. Error texts
// are those of dlerror. The destructor leaves the library loaded: code from it may still be in use.

#include "foundation/files/CDiskFile.h"
#include "foundation/text/CUtf8String.h"

class CSharedObject
{
public:
    CSharedObject() = default;
    ~CSharedObject() = default;
    CSharedObject(const CSharedObject&) = delete;
    CSharedObject& operator=(const CSharedObject&) = delete;

    // Loads the library at the path (not an empty one). When one is already held: keeps it, sets the text
    // "Shared object already loaded" and returns true.
    bool Load(const CDiskFile& path);
    // The address of a symbol into *out. False with "Symbol name can not be null." for a null name
    // or out, with "Shared object is not loaded." without a library, with the system's text when
    // the symbol is missing.
    bool GetSymbol(const char* name, void** out);
    // True when nothing is loaded or the library was released.
    bool Unload();
    // The loader's most recent error text (empty when there is none) into `out`.
    void FormatLastErrorText(CUtf8String& out);

    bool IsLoaded() const { return m_module != nullptr; }
    const CUtf8String& GetLastErrorText() const { return m_lastErrorText; }

private:
    CUtf8String m_lastErrorText;
    void* m_module = nullptr;
};
