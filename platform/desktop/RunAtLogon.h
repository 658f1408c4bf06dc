#pragma once

// Starting the program when the user logs on. The value `name` = `command` under the registry
// store's "SOFTWARE\Microsoft\Windows\CurrentVersion\Run" key (HKEY_CURRENT_USER, or
// HKEY_LOCAL_MACHINE when machine-wide), and what the desktop reads: an XDG autostart entry
// "<name>.desktop" in the autostart folder of $XDG_CONFIG_HOME, or, machine-wide, of the first
// $XDG_CONFIG_DIRS folder (/etc/xdg: writable by the administrator only, so machine-wide calls
// fail for anyone else, as the machine's Run key refuses them). The entry is written first and the
// registry value only when it succeeded. Nothing is rewritten that already holds the same text.

#include "foundation/text/CUtf8String.h"

// `command` is the program to start, one path (launched with no arguments). `name` must do as a
// file name: not empty, no '/', not "." or "..". True when both the entry and the value are in
// place.
bool SetRunAtLogon(const CUtf8String& name, const CUtf8String& command, bool machineWide);
// Removes the entry and the value. True when something was removed and nothing is left; false
// when there was nothing to remove or a removal failed.
bool RemoveRunAtLogon(const CUtf8String& name, bool machineWide);
// SetRunAtLogon with the running program's path.
bool SetRunAtLogonSelf(const CUtf8String& name, bool machineWide);
