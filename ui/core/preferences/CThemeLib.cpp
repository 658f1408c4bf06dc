/*
 * One function-local instance, whose Load always fails.
 */
#include "ui/core/preferences/CThemeLib.h"

CThemeLib& CThemeLib::Get()
{
    static CThemeLib instance;
    return instance;
}

bool CThemeLib::Load()
{
    return false;
}
