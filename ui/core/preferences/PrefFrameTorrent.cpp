/*
 * Shows the torrent section with rates in kB/s and ports as text. The setters clamp the numeric
 * controls into their ranges, and FindInvalidField checks the two port texts in order. GetSettings
 * rebuilds the section from the copy and keeps each stored rate unless its control moved away from
 * the value first shown in m_shown.
 */
#include "ui/core/preferences/PrefFrameTorrent.h"

#include "settings/SettingValues.h"
#include "settings/StringTable.h"

#include <algorithm>

namespace
{

CUtf8String NumberText(int value)
{
    CUtf8String text;
    text.Format("%d", value);
    return text;
}

// A rate in bytes per second as kB/s, truncated.
int Kilobytes(int bytesPerSecond)
{
    return bytesPerSecond / PrefFrameTorrent::kBytesPerKilobyte;
}

// The rate to store: the one stored before while the field still shows it, else the field's kB/s.
int StoredRate(int shown, int now, int storedBefore)
{
    // A stored rate that is not a multiple of kBytesPerKilobyte is shown truncated. Writing shown
    // times kBytesPerKilobyte back would lose the remainder, so an untouched field keeps the
    // stored bytes.
    if (now == shown)
        return storedBefore;
    return now * PrefFrameTorrent::kBytesPerKilobyte;
}

} // namespace

PrefFrameTorrent::PrefFrameTorrent(const CTorrentSettings& settings) : m_copy(settings)
{
    m_controls.downloadRate = Kilobytes(settings.nMaxDownloadRateLimit);
    m_controls.uploadRate = Kilobytes(settings.nMaxUploadRateLimit);
    m_controls.connections = settings.nMaxConnections;
    m_controls.uploads = settings.nMaxUploadTask;
    m_controls.portFromText = NumberText(settings.nListenPortNumber1);
    m_controls.portToText = NumberText(settings.nListenPortNumber2);
    m_controls.dht = settings.bUseDHT;
    // Snapshot of the values first shown, which GetSettings compares against.
    m_shown = m_controls;
}

void PrefFrameTorrent::SetDownloadRate(int kilobytes)
{
    m_controls.downloadRate = std::clamp(kilobytes, 0, kMaxRate);
}

void PrefFrameTorrent::SetUploadRate(int kilobytes)
{
    m_controls.uploadRate = std::clamp(kilobytes, 0, kMaxRate);
}

void PrefFrameTorrent::SetConnections(int count)
{
    m_controls.connections = std::clamp(count, kMinConnections, kMaxConnections);
}

void PrefFrameTorrent::SetUploads(int count)
{
    m_controls.uploads = std::clamp(count, kMinUploads, kMaxUploads);
}

void PrefFrameTorrent::SetPortTexts(const CUtf8String& from, const CUtf8String& to)
{
    m_controls.portFromText = from;
    m_controls.portToText = to;
}

CUtf8String PrefFrameTorrent::RateText(int kilobytes)
{
    // Values below 1 show the no-limit text instead of a number.
    return kilobytes < 1 ? LoadResourceString(kIdsNoLimit) : NumberText(kilobytes);
}

unsigned PrefFrameTorrent::FindInvalidControl() const
{
    // A placeholder that FindInvalidField overwrites when it refuses a field; its own values are
    // never reported.
    CNumberField refused(0, 0, 0, 0);
    return FindInvalidField(refused) ? refused.GetControl() : 0;
}

CUtf8String PrefFrameTorrent::DescribeInvalidControl() const
{
    CNumberField refused(0, 0, 0, 0);
    return FindInvalidField(refused) ? refused.DescribeRange() : CUtf8String();
}

bool PrefFrameTorrent::FindInvalidField(CNumberField& refused) const
{
    const CNumberField from(kPortFromEdit, kIdsFieldListenPortFrom, 1, kMaxPort);
    int first = 0;
    // The first port must read as 1 to kMaxPort before the second can be checked, because the
    // first port is the second's lower bound; a first port of 6881, for example, accepts 6881 to
    // kMaxPort for the second.
    if (!from.Read(m_controls.portFromText, first))
    {
        refused = from;
        return true;
    }
    // The engine listens on the first free port of the range: it must not run backwards.
    const CNumberField to(kPortToEdit, kIdsFieldListenPortTo, first, kMaxPort);
    if (!to.Accepts(m_controls.portToText))
    {
        refused = to;
        return true;
    }
    return false;
}

CTorrentSettings PrefFrameTorrent::GetSettings() const
{
    CTorrentSettings settings = m_copy;
    settings.nMaxDownloadRateLimit =
        StoredRate(m_shown.downloadRate, m_controls.downloadRate, m_copy.nMaxDownloadRateLimit);
    settings.nMaxUploadRateLimit =
        StoredRate(m_shown.uploadRate, m_controls.uploadRate, m_copy.nMaxUploadRateLimit);
    settings.nMaxConnections = m_controls.connections;
    settings.nMaxUploadTask = m_controls.uploads;
    int port = 0;
    // A port text that does not parse leaves the stored port unchanged; the same variable is
    // reused for both ports.
    if (ParseWholeNumber(m_controls.portFromText.GetString(), port))
        settings.nListenPortNumber1 = port;
    if (ParseWholeNumber(m_controls.portToText.GetString(), port))
        settings.nListenPortNumber2 = port;
    settings.bUseDHT = m_controls.dht;
    return settings;
}
