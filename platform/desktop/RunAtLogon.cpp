/*
 * Keeps the logon start-up in two places: an XDG autostart desktop entry and a value under the
 * registry store's Run key, both chosen by `machineWide`. EntryPath turns the name into the
 * entry's path and yields "" for any name IsUsableName refuses, so each public call fails before
 * touching anything. Setting writes the entry before the value and stops at the first failure;
 * removing deletes the file first, then the value.
 */
#include "platform/desktop/RunAtLogon.h"

#include "foundation/desktop/Registry.h"
#include "foundation/files/AtomicFile.h"
#include "foundation/files/CDiskFile.h"
#include "platform/desktop/XdgDesktop.h"

#include <string>
#include <string_view>

namespace
{

constexpr char16_t kRunKey[] = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

RegistryRoot RunRoot(bool machineWide)
{
    return machineWide ? RegistryRoot::LocalMachine : RegistryRoot::CurrentUser;
}

// One file name without control characters.
bool IsUsableName(const CUtf8String& name)
{
    for (unsigned i = 0; i < name.GetLength(); ++i)
    {
        if (static_cast<unsigned char>(name.GetAt(i)) < 0x20)
            return false;
    }
    // One path component only: a separator would place the entry outside the autostart folder, and
    // the name must also be desktop-entry text because it becomes the Name key.
    return CDiskFile::IsContainedRelativePath(name.GetString()) && name.Find(CDiskFile::kPathSeparator) < 0 &&
           IsDesktopEntryText(name);
}

// The autostart entry's path; "" when the name or the folder cannot be had.
CUtf8String EntryPath(const CUtf8String& name, bool machineWide)
{
    if (!IsUsableName(name))
        return CUtf8String();
    // front() has an element because GetXdgConfigDirs falls back to its defaults when no absolute
    // folder is listed.
    const CUtf8String base = machineWide ? GetXdgConfigDirs().front() : GetXdgConfigHome();
    if (base.IsEmpty())
        return base;
    CUtf8String fileName(name);
    fileName << ".desktop";
    return CDiskFile(base.GetString(), "autostart", fileName.GetString()).GetPath();
}

} // namespace

bool SetRunAtLogon(const CUtf8String& name, const CUtf8String& command, bool machineWide)
{
    const CUtf8String path = EntryPath(name, machineWide);
    if (path.IsEmpty() || command.IsEmpty() || !IsDesktopEntryText(command))
        return false;
    const CUtf8String entry = DesktopApplicationEntry(name, QuoteExecArgument(command));
    // A failed write returns before the registry value is written.
    if (!WriteFileIfChanged(path.GetString(), std::string_view(entry.GetString(), entry.GetLength())))
        return false;
    return RegWriteString(RunRoot(machineWide), kRunKey, std::u16string(name.GetWide()),
                          std::u16string(command.GetWide()));
}

bool RemoveRunAtLogon(const CUtf8String& name, bool machineWide)
{
    const CUtf8String path = EntryPath(name, machineWide);
    if (path.IsEmpty())
        return false;
    CDiskFile entry(path.GetString());
    const bool hadEntry = entry.Exists();
    if (hadEntry && !entry.Delete())
        return false;

    CRegistryStore store;
    RegistryKey key;
    const std::u16string valueName(name.GetWide());
    std::u16string command;
    // A missing key or value counts as nothing to delete, not as a failure.
    const bool hadValue =
        store.OpenKey(RunRoot(machineWide), kRunKey, key) && store.GetString(key, valueName, command);
    if (hadValue && !store.DeleteValue(key, valueName))
        return false;
    // False when neither existed.
    return hadEntry || hadValue;
}

bool SetRunAtLogonSelf(const CUtf8String& name, bool machineWide)
{
    return SetRunAtLogon(name, GetProgramFilePath(), machineWide);
}
