#pragma once

// The BitTorrent page of the Preferences sheet (only while the torrent engine is loaded): rate
// limits in kB/s, connection and upload counts, the listen ports and DHT. The four counted values
// change only through their spin buttons.

#include "settings/CConfig.h"
#include "ui/core/preferences/CNumberField.h"
#include "ui/core/preferences/CPrefPage.h"

class PrefFrameTorrent final : public CPrefPage
{
public:
    static constexpr unsigned kPortFromEdit = 1095;
    static constexpr unsigned kPortToEdit = 1096;
    static constexpr unsigned kUploadsEdit = 1103;
    static constexpr unsigned kConnectionsEdit = 1104;
    static constexpr unsigned kConnectionsSpin = 1105;
    static constexpr unsigned kUploadsSpin = 1106;
    static constexpr unsigned kUploadRateEdit = 1107;
    static constexpr unsigned kDownloadRateEdit = 1108;
    static constexpr unsigned kUploadRateSpin = 1109;
    static constexpr unsigned kDownloadRateSpin = 1110;
    static constexpr unsigned kDhtCheck = 1131;

    static constexpr int kMaxRate = 512; // kB/s
    static constexpr int kMaxPort = 65535;
    static constexpr int kMinConnections = 2;
    static constexpr int kMaxConnections = 128;
    static constexpr int kMinUploads = 1;
    static constexpr int kMaxUploads = 64;
    // Rates are stored in bytes per second and shown in kB/s.
    static constexpr int kBytesPerKilobyte = 1000;

    struct Controls
    {
        int downloadRate = 0; // kB/s
        int uploadRate = 0;   // kB/s
        int connections = 0;
        int uploads = 0;
        CUtf8String portFromText;
        CUtf8String portToText;
        bool dht = false;
    };

    explicit PrefFrameTorrent(const CTorrentSettings& settings);

    const Controls& GetControls() const { return m_controls; }
    // The spin buttons: each value is kept within its range.
    void SetDownloadRate(int kilobytes);
    void SetUploadRate(int kilobytes);
    void SetConnections(int count);
    void SetUploads(int count);
    void SetPortTexts(const CUtf8String& from, const CUtf8String& to);
    void SetDht(bool on) { m_controls.dht = on; }

    // A rate as its field shows it: "No Limit" below 1 kB/s, else the number.
    static CUtf8String RateText(int kilobytes);

    // The listen ports take 1 to 65535, "To" no less than "From".
    unsigned FindInvalidControl() const override;
    CUtf8String DescribeInvalidControl() const override;
    // A rate that was not changed keeps the bytes per second it had (1500 shows as 1 kB/s and stays
    // 1500); a changed one is stored as kB/s times 1000.
    CTorrentSettings GetSettings() const;

private:
    bool FindInvalidField(CNumberField& refused) const;

    CTorrentSettings m_copy;
    Controls m_shown; // the values shown when the page was built
    Controls m_controls;
};
