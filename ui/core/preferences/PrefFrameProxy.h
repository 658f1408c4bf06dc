#pragma once

// The Proxy page of the Preferences sheet: host, port, user, password and whether it is a SOCKS5
// proxy. The port is kept as its text, as the preferences keep it.

#include "settings/CConfig.h"
#include "ui/core/preferences/CPrefPage.h"

class PrefFrameProxy final : public CPrefPage
{
public:
    static constexpr unsigned kHostEdit = 1044;
    static constexpr unsigned kPortEdit = 1045;
    static constexpr unsigned kUserEdit = 1046;
    static constexpr unsigned kPasswordEdit = 1047;
    static constexpr unsigned kSocks5Check = 1078;

    explicit PrefFrameProxy(const CProxySettings& settings) : m_controls(settings) {}

    // The controls hold the section itself: every field is copied as typed.
    CProxySettings& GetControls() { return m_controls; }
    const CProxySettings& GetControls() const { return m_controls; }

    // An empty port is no port; anything else must be a whole number from 1 to 65535.
    unsigned FindInvalidControl() const override;
    CUtf8String DescribeInvalidControl() const override;
    CProxySettings GetSettings() const { return m_controls; }

private:
    CProxySettings m_controls;
};
