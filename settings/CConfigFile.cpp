// Reading and writing "config.xml": root "Preference", one element per section, every setting an
// attribute named after its key.

#include "settings/CConfig.h"

#include "foundation/codecs/Base64.h"
#include "foundation/xml/CXmlDocument.h"
#include "foundation/xml/XmlWriting.h"
#include "settings/PrivateXmlFile.h"
#include "settings/SettingValues.h"

#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/dom/DOMNodeList.hpp>
#include <xercesc/util/XMLException.hpp>

namespace
{

// Accepts the same six characters as isspace does in the C locale. A plain comparison needs no
// cast to unsigned char and does not depend on the current locale.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The leading decimal number of a text, 0 when there is none; values beyond 32 bits saturate
// instead of wrapping.
std::int32_t LeadingNumber(const char* text)
{
    const char* p = text;
    while (IsSpace(*p))
    {
        ++p;
    }
    // The sign is noted before it is skipped. A lone "-" or "+" with no digits after it still
    // yields 0.
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
    {
        ++p;
    }
    long long value = 0;
    // Digits stop at the first other character, so "12abc" gives 12, and "abc" or an empty text
    // gives 0.
    for (; *p >= '0' && *p <= '9'; ++p)
    {
        value = value * 10 + (*p - '0');
        // The cap sits at INT32_MAX + 1 rather than INT32_MAX so that a negative number can reach
        // INT32_MIN exactly: "-2147483649" clamps to 2147483648 and then becomes -2147483648. The
        // cap also keeps the long long from overflowing on a long run of digits.
        if (value > static_cast<long long>(INT32_MAX) + 1)
        {
            value = static_cast<long long>(INT32_MAX) + 1;
        }
    }
    value = negative ? -value : value;
    // Only the positive side needs this second clamp: "99999999999" reaches 2147483648 in the loop
    // and ends as 2147483647, while any negative value is already at least INT32_MIN.
    if (value > INT32_MAX)
    {
        value = INT32_MAX;
    }
    return static_cast<std::int32_t>(value);
}

// "hh:mm" as written ("%2d:%2d"); false unless it holds exactly two numbers that make a time of day.
bool ParseTimeOfDay(const char* text, int& hour, int& minute)
{
    // Splits on every colon and keeps empty pieces, so "10:30:00" gives three parts and "" gives
    // one; the size test below rejects both.
    std::vector<std::string> parts;
    std::string current;
    for (const char* p = text; *p != '\0'; ++p)
    {
        if (*p == ':')
        {
            parts.push_back(current);
            current.clear();
        }
        else
        {
            current += *p;
        }
    }
    parts.push_back(current);
    // Out-of-range values (such as the "-1:-1" of a time that could not be converted) would move
    // the timer to another day: the default stays instead.
    return parts.size() == 2 && ParseWholeNumber(parts[0], hour) && ParseWholeNumber(parts[1], minute) &&
           hour >= 0 && hour < 24 && minute >= 0 && minute < 60;
}

CUtf8String TimeOfDayText(std::time_t when)
{
    // Both start at -1, so when LocalTimeOfDay does not fill them in, the text written is "-1:-1",
    // which ParseTimeOfDay rejects when reading.
    int hour = -1;
    int minute = -1;
    LocalTimeOfDay(when, hour, minute);
    CUtf8String text;
    // Each number is padded to two characters, so 7:05 is written as " 7: 5"; ParseTimeOfDay then
    // hands the pieces " 7" and " 5" to ParseWholeNumber.
    text.Format("%2d:%2d", hour, minute);
    return text;
}

// Base64 on one line; see EncodePassword in the credential list.
CUtf8String EncodePassword(const CUtf8String& plain)
{
    // Line breaks are removed so that the encoded password stays a single attribute value on one
    // line.
    CUtf8String encoded = Base64Encode(plain);
    encoded.Replace("\r", "");
    encoded.Replace("\n", "");
    return encoded;
}

// One section element of a parsed document: the first element of that name anywhere in it.
class CSectionReader
{
public:
    // The section is looked up once, at construction, and every accessor then reads attributes of
    // that one node.
    CSectionReader(CXmlDocument& document, const char16_t* name) : m_node(Find(document, name)) {}

    bool IsPresent() const { return m_node.GetNode() != nullptr; }
    CUtf8String Text(const char* key) const { return m_node.GetAttributeText(key); }
    std::int32_t Number(const char* key) const { return LeadingNumber(Text(key).GetString()); }
    // Only the exact text "true" counts; "TRUE", "1" or "yes" read as false. This matches the
    // "true" and "false" that CSectionWriter::Flag writes.
    bool Flag(const char* key) const { return Text(key).Equals("true"); }
    // The reverse of EncodePassword: the attribute holds the password in Base64.
    CUtf8String Password(const char* key) const { return Base64Decode(Text(key)); }

private:
    static xercesc::DOMNode* Find(CXmlDocument& document, const char16_t* name)
    {
        xercesc::DOMNodeList* list = nullptr;
        // A failed lookup, a null list and an empty list all leave the reader absent, and
        // ReadSections then keeps that section's defaults.
        if (document.GetElementsByTagName(name, list) != 0 || list == nullptr || list->getLength() == 0)
        {
            return nullptr;
        }
        // When several elements share the name, only the first in document order is used, however
        // deeply it is nested.
        return list->item(0);
    }

    CXmlNode m_node;
};

// One section element being written; attributes appear in the order they are set.
class CSectionWriter
{
public:
    // The new element is appended to the root, so the document must already have a document
    // element; Save checks for one before calling WriteSections.
    CSectionWriter(xercesc::DOMDocument* document, const char16_t* name)
        : m_element(document->createElement(name))
    {
        document->getDocumentElement()->appendChild(m_element);
    }

    void Text(const char16_t* key, const CUtf8String& value) { SetTextAttribute(m_element, key, value); }
    void Number(const char16_t* key, std::int32_t value)
    {
        // One byte is held back for the terminator, which leaves 15 characters for to_chars. The
        // longest int32, "-2147483648", needs 11, so the conversion cannot run out of room.
        char digits[16];
        const auto result = std::to_chars(digits, digits + sizeof(digits) - 1, value);
        *result.ptr = '\0';
        Text(key, digits);
    }
    // Writes the same two words that CSectionReader::Flag compares against.
    void Flag(const char16_t* key, bool value) { m_element->setAttribute(key, value ? u"true" : u"false"); }
    void Password(const char16_t* key, const CUtf8String& plain) { Text(key, EncodePassword(plain)); }

private:
    xercesc::DOMElement* m_element;
};

// The four tables are indexed by timer number minus one and must keep the same order: the narrow
// names are used when reading, the wide ones when writing.
const char* const kEnableTimerKeys[] = {"bEnableTimer1", "bEnableTimer2", "bEnableTimer3",
                                        "bEnableTimer4", "bEnableTimer5", "bEnableTimer6"};
const char* const kTimerKeys[] = {"timer1", "timer2", "timer3", "timer4", "timer5", "timer6"};
const char16_t* const kEnableTimerWideKeys[] = {u"bEnableTimer1", u"bEnableTimer2", u"bEnableTimer3",
                                                u"bEnableTimer4", u"bEnableTimer5", u"bEnableTimer6"};
const char16_t* const kTimerWideKeys[] = {u"timer1", u"timer2", u"timer3", u"timer4", u"timer5", u"timer6"};

// Every record of the file, read or about to be written.
struct CConfigRecords
{
    // Each member starts at its type's defaults, so a missing file or section leaves those values.
    // The download record is built with Init::Defaults, so its timers start at the times that mode
    // sets.
    CWindowSettings window;
    CGeneralSettings general;
    CDownloadSettings download;
    CDatabaseSettings database;
    CProxySettings proxy;
    CPodcastSettings podcast;
    CTorrentSettings torrent;
    CPersonalSettings personal;
};

// A section that is present overwrites every field it reads, while an absent section keeps the
// defaults. Sections are found by name, so their order in the file does not matter.
void ReadSections(CXmlDocument& document, CConfigRecords& r)
{
    if (const CSectionReader s(document, u"window"); s.IsPresent())
    {
        r.window.left = s.Number("left");
        r.window.top = s.Number("top");
        r.window.width = s.Number("width");
        r.window.height = s.Number("height");
        r.window.nSortColumn = s.Number("nSortColumn");
        r.window.nSortOrder = s.Number("nSortOrder");
        r.window.nFilterList = s.Number("nFilterList");
    }
    if (const CSectionReader s(document, u"general"); s.IsPresent())
    {
        r.general.bNotifyUponNewArrival = s.Flag("bNotifyUponNewArrival");
        r.general.bAutoPurge = s.Flag("bAutoPurge");
        r.general.bStartupAtLogon = s.Flag("bStartupAtLogon");
        r.general.bPurgeItemOldThan = s.Flag("bPurgeItemOldThan");
        r.general.nRefreshRate = s.Number("nRefreshRate");
        r.general.nDefaultTimeout = s.Number("nDefaultTimeout");
        r.general.nPurgeDayToLive = s.Number("nPurgeDayToLive");
        r.general.nStartupMode = s.Number("nStartupMode");
    }
    if (const CSectionReader s(document, u"download"); s.IsPresent())
    {
        r.download.bAutoDownload = s.Flag("bAutoDownload");
        r.download.nMinFreeSpace = s.Number("nMinFreeSpace");
        r.download.nMaxScanningThreads = s.Number("nMaxScanningThreads");
        r.download.nMaxDownloadingThreads = s.Number("nMaxDownloadingThreads");
        r.download.bIntervalScheduler = s.Flag("bIntervalScheduler");
        // Only the branch chosen by bIntervalScheduler is read, just as WriteSections writes only
        // that branch. With the timers in use, nSchedulerInterval therefore stays at its default
        // of 60.
        if (r.download.bIntervalScheduler)
        {
            r.download.nSchedulerInterval = s.Number("nSchedulerInterval");
        }
        else
        {
            for (int i = 0; i < CDownloadSettings::kTimerCount; ++i)
            {
                r.download.bEnableTimer[i] = s.Flag(kEnableTimerKeys[i]);
                int hour = 0;
                int minute = 0;
                // A disabled timer, or one whose text is not a valid time of day, keeps its
                // default time. An enabled one hands its default time and the parsed hour and
                // minute to AtTimeOfDay.
                if (r.download.bEnableTimer[i] &&
                    ParseTimeOfDay(s.Text(kTimerKeys[i]).GetString(), hour, minute))
                {
                    r.download.timer[i] = AtTimeOfDay(r.download.timer[i], hour, minute);
                }
            }
        }
    }
    if (const CSectionReader s(document, u"database"); s.IsPresent())
    {
        r.database.strDatabase = s.Text("strDatabase");
        r.database.strHostname = s.Text("strHostname");
        r.database.nPort = s.Number("nPort");
        r.database.strUsername = s.Text("strUsername");
        r.database.strPassword = s.Password("strPassword");
    }
    if (const CSectionReader s(document, u"proxy"); s.IsPresent())
    {
        r.proxy.bSock5 = s.Flag("bSock5");
        r.proxy.strHostname = s.Text("strHostname");
        r.proxy.strPort = s.Text("strPort");
        r.proxy.strUsername = s.Text("strUsername");
        r.proxy.strPassword = s.Password("strPassword");
    }
    if (const CSectionReader s(document, u"podcast"); s.IsPresent())
    {
        r.podcast.strPodcastDirectory = s.Text("strPodcastDirectory");
        r.podcast.strPostProcessCommand = s.Text("strPostProcessCommand");
        r.podcast.nFormatPlayLists = s.Number("nFormatPlayLists");
        r.podcast.bUseExternalPlayer = s.Flag("bUseExternalPlayer");
    }
    if (const CSectionReader s(document, u"torrent"); s.IsPresent())
    {
        r.torrent.nMaxDownloadRateLimit = s.Number("nMaxDownloadRateLimit");
        r.torrent.nMaxUploadRateLimit = s.Number("nMaxUploadRateLimit");
        r.torrent.nMaxConnections = s.Number("nMaxConnections");
        r.torrent.nMaxUploadTask = s.Number("nMaxUploadTask");
        r.torrent.nListenPortNumber1 = s.Number("nListenPortNumber1");
        r.torrent.nListenPortNumber2 = s.Number("nListenPortNumber2");
        r.torrent.bUseDHT = s.Flag("bUseDHT");
    }
    if (const CSectionReader s(document, u"personal"); s.IsPresent())
    {
        r.personal.strServerSMTP = s.Text("strServerSMTP");
        r.personal.strEmailAdress = s.Text("strEmailAdress");
        r.personal.strEmailName = s.Text("strEmailName");
    }
}

// Writes the eight sections under the root in a fixed order, with every attribute present. The
// exceptions: the download section carries either nSchedulerInterval or the timer attributes, and
// a timer's time appears only when that timer is enabled.
void WriteSections(xercesc::DOMDocument* document, const CConfigRecords& r)
{
    {
        CSectionWriter s(document, u"window");
        s.Number(u"left", r.window.left);
        s.Number(u"top", r.window.top);
        s.Number(u"width", r.window.width);
        s.Number(u"height", r.window.height);
        s.Number(u"nSortColumn", r.window.nSortColumn);
        s.Number(u"nSortOrder", r.window.nSortOrder);
        s.Number(u"nFilterList", r.window.nFilterList);
    }
    {
        CSectionWriter s(document, u"general");
        s.Flag(u"bNotifyUponNewArrival", r.general.bNotifyUponNewArrival);
        s.Flag(u"bAutoPurge", r.general.bAutoPurge);
        s.Flag(u"bStartupAtLogon", r.general.bStartupAtLogon);
        s.Flag(u"bPurgeItemOldThan", r.general.bPurgeItemOldThan);
        s.Number(u"nRefreshRate", r.general.nRefreshRate);
        s.Number(u"nDefaultTimeout", r.general.nDefaultTimeout);
        s.Number(u"nPurgeDayToLive", r.general.nPurgeDayToLive);
        s.Number(u"nStartupMode", r.general.nStartupMode);
    }
    {
        CSectionWriter s(document, u"download");
        s.Flag(u"bAutoDownload", r.download.bAutoDownload);
        s.Number(u"nMinFreeSpace", r.download.nMinFreeSpace);
        s.Number(u"nMaxScanningThreads", r.download.nMaxScanningThreads);
        s.Number(u"nMaxDownloadingThreads", r.download.nMaxDownloadingThreads);
        s.Flag(u"bIntervalScheduler", r.download.bIntervalScheduler);
        if (r.download.bIntervalScheduler)
        {
            s.Number(u"nSchedulerInterval", r.download.nSchedulerInterval);
        }
        else
        {
            for (int i = 0; i < CDownloadSettings::kTimerCount; ++i)
            {
                s.Flag(kEnableTimerWideKeys[i], r.download.bEnableTimer[i]);
                if (r.download.bEnableTimer[i])
                {
                    // Only the hour and minute reach the file; Load combines them with the default
                    // timer time through AtTimeOfDay.
                    s.Text(kTimerWideKeys[i], TimeOfDayText(r.download.timer[i]));
                }
            }
        }
    }
    {
        CSectionWriter s(document, u"database");
        s.Text(u"strDatabase", r.database.strDatabase);
        s.Text(u"strHostname", r.database.strHostname);
        s.Number(u"nPort", r.database.nPort);
        s.Text(u"strUsername", r.database.strUsername);
        s.Password(u"strPassword", r.database.strPassword);
    }
    {
        CSectionWriter s(document, u"proxy");
        s.Flag(u"bSock5", r.proxy.bSock5);
        s.Text(u"strHostname", r.proxy.strHostname);
        s.Text(u"strPort", r.proxy.strPort);
        s.Text(u"strUsername", r.proxy.strUsername);
        s.Password(u"strPassword", r.proxy.strPassword);
    }
    {
        CSectionWriter s(document, u"podcast");
        s.Text(u"strPodcastDirectory", r.podcast.strPodcastDirectory);
        s.Text(u"strPostProcessCommand", r.podcast.strPostProcessCommand);
        s.Number(u"nFormatPlayLists", r.podcast.nFormatPlayLists);
        s.Flag(u"bUseExternalPlayer", r.podcast.bUseExternalPlayer);
    }
    {
        CSectionWriter s(document, u"torrent");
        s.Number(u"nMaxDownloadRateLimit", r.torrent.nMaxDownloadRateLimit);
        s.Number(u"nMaxUploadRateLimit", r.torrent.nMaxUploadRateLimit);
        s.Number(u"nMaxConnections", r.torrent.nMaxConnections);
        s.Number(u"nMaxUploadTask", r.torrent.nMaxUploadTask);
        s.Number(u"nListenPortNumber1", r.torrent.nListenPortNumber1);
        s.Number(u"nListenPortNumber2", r.torrent.nListenPortNumber2);
        s.Flag(u"bUseDHT", r.torrent.bUseDHT);
    }
    {
        CSectionWriter s(document, u"personal");
        s.Text(u"strEmailAdress", r.personal.strEmailAdress);
        s.Text(u"strEmailName", r.personal.strEmailName);
        s.Text(u"strServerSMTP", r.personal.strServerSMTP);
    }
}

} // namespace

bool CConfig::Load()
{
    CConfigRecords records;
    bool loaded = false;
    bool unreadable = false;
    const CDiskFile file = GetConfigFilePath();
    // An empty path means there is no data folder. As with a missing file, the defaults are kept,
    // no error is recorded and Load returns false.
    if (!file.GetPath().IsEmpty() && file.Exists())
    {
        CXmlDocument document;
        document.LoadFile(file.GetPath().GetString(), /*doNamespaces=*/true, /*doSchema=*/false);
        // A document with a root element counts as loaded even when errors were seen; only a file
        // with no root element falls back entirely to the defaults.
        if (document.GetDocumentElement() != nullptr)
        {
            ReadSections(document, records);
            loaded = true;
            // What parsed is used, but the file is kept aside before it is rewritten, so that the
            // settings behind the error are not lost with it.
            if (document.GetSawErrors())
            {
                unreadable = true;
                CUtf8String error;
                error.Format("\"%s\" is damaged: the settings read before the damage are used",
                             file.GetPath().GetString());
                AddError(error);
            }
        }
        else
        {
            // Marking the file unreadable makes the next Save keep it as "config.xml.broken"
            // before writing over it.
            unreadable = true;
            CUtf8String error;
            error.Format("\"%s\" could not be read: the defaults are used", file.GetPath().GetString());
            AddError(error);
        }
    }

    CPodcastSettings& podcast = records.podcast;
    // Until a check is installed with SetLibraryPlayerCheck, the library player counts as
    // unavailable. A stored 2 then becomes 1 here and the next Save writes 1 back.
    if (podcast.nFormatPlayLists == CPodcastSettings::kPlayerLibrary && !IsLibraryPlayerAvailable())
    {
        podcast.nFormatPlayLists = CPodcastSettings::kPlayerM3u;
    }
    // The podcast folder is used only when it names an existing folder; an empty or stale path
    // leaves the library folder as it was. This disk test runs before the lock is taken.
    const bool usePodcastFolder = !podcast.strPodcastDirectory.IsEmpty() &&
                                  CDiskFile::IsDirectoryPath(podcast.strPodcastDirectory.GetString());
    {
        // Every record is replaced inside one locked block, so a getter on another thread gets
        // either the old record or the one from the file, never a partly copied one.
        std::lock_guard<std::mutex> hold(m_lock);
        m_window = records.window;
        m_general = records.general;
        m_download = records.download;
        m_database = records.database;
        m_proxy = records.proxy;
        m_podcast = records.podcast;
        m_torrent = records.torrent;
        m_personal = records.personal;
        m_configUnreadable = unreadable;
        if (usePodcastFolder)
        {
            m_libraryFolder = CDiskFile(podcast.strPodcastDirectory.GetString());
        }
    }
    if (usePodcastFolder)
    {
        // The folders below the library folder are derived again from the new one, after the lock
        // has been released; when no podcast folder is used they are left alone.
        SetupDownloadFolder();
        SetupMusicFolder();
        SetupMovieFolder();
    }
    // True only when a document with a root element was read. A missing file, a missing data
    // folder or an unreadable file all give false and leave the defaults in place.
    return loaded;
}

bool CConfig::Save()
{
    // Clears the previous save's reason, so GetSaveErrorText is empty after this save if it
    // succeeds.
    SaveFailed(CUtf8String());
    const CDiskFile file = GetConfigFilePath();
    if (file.GetPath().IsEmpty())
    {
        SaveFailed("No data folder: the preferences are not saved");
        return false;
    }
    // The records are copied under the lock and the document is built from the copies, so the lock
    // is not held while the XML is built and written.
    CConfigRecords records;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        records.window = m_window;
        records.general = m_general;
        records.download = m_download;
        records.database = m_database;
        records.proxy = m_proxy;
        records.podcast = m_podcast;
        records.torrent = m_torrent;
        records.personal = m_personal;
    }

    // The root element "Preference" is what each CSectionWriter appends its section to.
    CXmlDocument document("Preference");
    if (document.GetDocument() == nullptr)
    {
        SaveFailed("Cannot build the preferences document");
        return false;
    }
    // Xerces DOM calls report bad names or states by throwing. Each such failure ends in the same
    // error, and no file is touched.
    try
    {
        WriteSections(document.GetDocument(), records);
    }
    catch (const xercesc::DOMException&)
    {
        SaveFailed("Cannot build the preferences document");
        return false;
    }
    catch (const xercesc::XMLException&)
    {
        SaveFailed("Cannot build the preferences document");
        return false;
    }
    // When Load found config.xml unreadable, the old file is first kept as "config.xml.broken"; if
    // that fails, the save stops and the damaged file stays in place.
    if (!KeepUnreadableFile(file, &CConfig::m_configUnreadable))
    {
        return false;
    }
    CUtf8String error;
    // The file is written with mode 0600 and replaced atomically, so a failure leaves the old
    // config.xml as it was; the message filled in becomes the save reason.
    if (!SavePrivateXmlFile(document, file.GetPath().GetString(), &error))
    {
        SaveFailed(error);
        return false;
    }
    return true;
}
