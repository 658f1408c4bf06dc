/*
 * Wraps dlopen, dlsym and dlclose around one module handle. Every failure stores either the
 * loader's text or a fixed text in m_lastErrorText, where GetLastErrorText reads it.
 */
#include "foundation/system/CSharedObject.h"

#include <dlfcn.h>

bool CSharedObject::Load(const CDiskFile& path)
{
    if (m_module)
    {
        m_lastErrorText.Assign("Shared object already loaded");
        return true;
    }
    // An empty name would make dlopen hand out the running program itself.
    if (path.GetPath().IsEmpty())
    {
        m_lastErrorText.Assign("Shared object path is empty.");
        return false;
    }
    // RTLD_NOW resolves every symbol at load, so a missing dependency fails here instead of at a
    // later call. RTLD_LOCAL keeps the library's symbols out of lookups made for libraries loaded
    // later.
    m_module = dlopen(path.GetPath().GetString(), RTLD_NOW | RTLD_LOCAL);
    if (!m_module)
    {
        FormatLastErrorText(m_lastErrorText);
        return false;
    }
    return true;
}

bool CSharedObject::GetSymbol(const char* name, void** out)
{
    if (!name || !out)
    {
        m_lastErrorText.Assign("Symbol name can not be null.");
        return false;
    }
    if (!m_module)
    {
        m_lastErrorText.Assign("Shared object is not loaded.");
        return false;
    }
    dlerror(); // a symbol may legitimately be null: only the error text tells
    void* address = dlsym(m_module, name);
    // After the clearing call above, the text is empty exactly when dlsym succeeded, so a success
    // also wipes the text of an earlier failure.
    FormatLastErrorText(m_lastErrorText);
    if (!m_lastErrorText.IsEmpty())
        return false;
    *out = address;
    return true;
}

bool CSharedObject::Unload()
{
    if (!m_module)
        return true;
    if (dlclose(m_module) != 0)
    {
        FormatLastErrorText(m_lastErrorText);
        return false;
    }
    // Cleared only when dlclose succeeds, so a failed close leaves IsLoaded true.
    m_module = nullptr;
    return true;
}

void CSharedObject::FormatLastErrorText(CUtf8String& out)
{
    const char* text = dlerror();
    out.Assign(text ? text : "");
}
