#include "ui/core/preferences/PrefFrameProxy.h"

#include "settings/SettingValues.h"

unsigned PrefFrameProxy::FindInvalidControl() const
{
    int port = 0;
    if (m_controls.strPort.IsEmpty() || ParseWholeNumber(m_controls.strPort.GetString(), port))
        return 0;
    return kPortEdit;
}
