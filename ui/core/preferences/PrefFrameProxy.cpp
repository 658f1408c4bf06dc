/*
 * Validates the Proxy page's only numeric field; the other fields pass as typed, and the
 * description is empty whenever the port is accepted.
 */
#include "ui/core/preferences/PrefFrameProxy.h"

#include "settings/StringTable.h"
#include "ui/core/preferences/CNumberField.h"

namespace
{

const CNumberField kPort(PrefFrameProxy::kPortEdit, kIdsFieldProxyPort, 1, 65535);

} // namespace

unsigned PrefFrameProxy::FindInvalidControl() const
{
    return m_controls.strPort.IsEmpty() || kPort.Accepts(m_controls.strPort) ? 0 : kPortEdit;
}

CUtf8String PrefFrameProxy::DescribeInvalidControl() const
{
    return FindInvalidControl() != 0 ? kPort.DescribeRange() : CUtf8String();
}
