/*
 * Keeps site log-ins in a mutex-guarded list and moves them to and from an XML file. Every public
 * method takes m_lock for its own work, while the private FindLocked lookups expect the caller to
 * hold it already. LoadSiteCredentials goes through AddSiteCredential for each entry, so each
 * entry locks on its own and a site already listed keeps its values. SaveSiteCredentials copies
 * the list under the lock, then builds and writes the file from that copy with the lock released,
 * so a slow write does not hold up readers.
 */
#include "settings/CSiteCredentialList.h"

#include "foundation/codecs/Base64.h"
#include "foundation/files/CDiskFile.h"
#include "foundation/xml/CXmlDocument.h"
#include "foundation/xml/XmlWriting.h"
#include "settings/PrivateXmlFile.h"

#include <new>

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/dom/DOMNodeList.hpp>

namespace
{

// Lets every method accept null texts; a null url and "" match the same entry.
const char* OrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

// Base64 on one line: the encoder ends every line with CR LF, which an attribute would carry as
// character references. The decoder skips line breaks, so files holding them still read.
CUtf8String EncodePassword(const CUtf8String& plain)
{
    CUtf8String encoded = Base64Encode(plain);
    encoded.Replace("\r", "");
    encoded.Replace("\n", "");
    return encoded;
}

} // namespace

CSiteCredential::CSiteCredential(const char* urlText, const char* userText, const char* authText)
    : url(OrEmpty(urlText)), user(OrEmpty(userText)), auth(OrEmpty(authText))
{
}

CSiteCredential::~CSiteCredential() = default;

CSiteCredentialList::CSiteCredentialList() = default;

CSiteCredentialList::~CSiteCredentialList() = default;

// Scans in list order and returns the first entry whose url equals the key ignoring case, one
// comparison per entry. The caller must already hold m_lock.
std::list<CSiteCredential>::iterator CSiteCredentialList::FindLocked(const char* url)
{
    const char* key = OrEmpty(url);
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
    {
        if (it->url.EqualsNoCase(key))
        {
            return it;
        }
    }
    return m_entries.end();
}

std::list<CSiteCredential>::const_iterator CSiteCredentialList::FindLocked(const char* url) const
{
    // Reuses the non-const scan, which changes nothing; the iterator converts to const on return.
    return const_cast<CSiteCredentialList*>(this)->FindLocked(url);
}

bool CSiteCredentialList::Contains(const char* url) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return FindLocked(url) != m_entries.end();
}

bool CSiteCredentialList::FindSiteCredential(const char* url, CUtf8String& user, CUtf8String& auth) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    const auto it = FindLocked(url);
    if (it == m_entries.end())
    {
        return false;
    }
    user = it->user;
    auth = it->auth;
    return true;
}

bool CSiteCredentialList::UpdateSiteCredential(const char* url, const char* user, const char* auth)
{
    std::lock_guard<std::mutex> hold(m_lock);
    const auto it = FindLocked(url);
    if (it == m_entries.end())
    {
        return false;
    }
    it->user = OrEmpty(user);
    it->auth = OrEmpty(auth);
    return true;
}

bool CSiteCredentialList::AddSiteCredential(const char* url, const char* user, const char* auth)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (FindLocked(url) == m_entries.end())
    {
        try
        {
            // The CSiteCredential constructor turns null texts into empty ones. Running out of
            // memory leaves the list unchanged and reports false.
            m_entries.emplace_back(url, user, auth);
        }
        catch (const std::bad_alloc&)
        {
            return false;
        }
    }
    return true;
}

// Erasing before appending moves an updated site to the end, so the list order follows the last
// Set rather than the first Add.
bool CSiteCredentialList::SetSiteCredential(const char* url, const char* user, const char* auth)
{
    std::lock_guard<std::mutex> hold(m_lock);
    const auto it = FindLocked(url);
    if (it != m_entries.end())
    {
        m_entries.erase(it);
    }
    try
    {
        m_entries.emplace_back(url, user, auth);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    return true;
}

void CSiteCredentialList::RemoveSiteCredential(const char* url)
{
    std::lock_guard<std::mutex> hold(m_lock);
    const auto it = FindLocked(url);
    if (it != m_entries.end())
    {
        m_entries.erase(it);
    }
}

bool CSiteCredentialList::GetSiteCredentials(std::list<CSiteCredential>& out) const
{
    // Cleared before the lock is taken, so the caller's old entries are gone whatever the outcome.
    // A false result covers both an empty list and a failed copy.
    out.clear();
    std::lock_guard<std::mutex> hold(m_lock);
    try
    {
        out = m_entries;
    }
    catch (const std::bad_alloc&)
    {
        out.clear();
        return false;
    }
    return !out.empty();
}

unsigned CSiteCredentialList::GetCount() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return static_cast<unsigned>(m_entries.size());
}

CUtf8String CSiteCredentialList::GetErrorText() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_errorText;
}

// Takes m_lock itself, so it must not be called while the lock is held; m_errorText is mutable so
// the const save can record its errors.
void CSiteCredentialList::SetError(const CUtf8String& text) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_errorText = text;
}

bool CSiteCredentialList::LoadSiteCredentials(const char* path)
{
    CUtf8String error;
    // Only a path naming an existing file goes on; the error text shows "" for a null path.
    if (path == nullptr || !CDiskFile::IsFilePath(path))
    {
        error.Format("No credentials file \"%s\"", OrEmpty(path));
        SetError(error);
        return false;
    }
    CXmlDocument document;
    document.LoadFile(path, /*doNamespaces=*/true, /*doSchema=*/false);
    xercesc::DOMElement* root = document.GetDocumentElement();
    if (root == nullptr || !CXmlNode(root).GetNodeNameUtf8().Equals("Auth"))
    {
        error.Format("\"%s\" is not a readable credentials file", path);
        SetError(error);
        return false;
    }

    // Entries anywhere below the root, in document order.
    xercesc::DOMNodeList* entries = nullptr;
    // When the lookup fails or finds nothing, the file still counts as read, with no entries.
    if (document.GetElementsByTagName(u"entry", entries) != 0 || entries == nullptr)
    {
        return true;
    }
    const XMLSize_t count = entries->getLength();
    for (XMLSize_t i = 0; i < count; ++i)
    {
        const CXmlNode entry(entries->item(i));
        const CUtf8String url = entry.GetAttributeText("url");
        const CUtf8String user = entry.GetAttributeText("user");
        // For example, an entry with a url but no user attribute is skipped without setting an
        // error.
        if (url.IsEmpty() || user.IsEmpty())
        {
            continue;
        }
        CUtf8String auth = entry.GetAttributeText("auth");
        const CUtf8String cryptoType = entry.GetAttributeText("crypto-type");
        // A missing crypto-type counts as base64, which is what the save writes; any other value
        // keeps the auth attribute as stored.
        if (cryptoType.IsEmpty() || cryptoType.Equals("base64"))
        {
            auth = Base64Decode(auth);
        }
        // The locking Add keeps the first of two entries for one site, and a site already in
        // memory keeps its values.
        AddSiteCredential(url.GetString(), user.GetString(), auth.GetString());
    }
    // The entries before the damage are kept; the false result makes the owner keep the file
    // aside, so that the entries behind it are not lost at the next save.
    if (document.GetSawErrors())
    {
        error.Format("\"%s\" is damaged: only the entries before the damage were read", path);
        SetError(error);
        return false;
    }
    SetError(CUtf8String());
    return true;
}

bool CSiteCredentialList::SaveSiteCredentials(const char* path) const
{
    std::list<CSiteCredential> entries;
    // Takes a snapshot, so the lock is not held while the document is built. An empty list still
    // writes an Auth document with no entries.
    GetSiteCredentials(entries);

    CXmlDocument document("Auth");
    xercesc::DOMDocument* dom = document.GetDocument();
    xercesc::DOMElement* root = document.GetDocumentElement();
    if (dom == nullptr || root == nullptr)
    {
        SetError("Cannot build the credentials document");
        return false;
    }
    try
    {
        for (const CSiteCredential& credential : entries)
        {
            xercesc::DOMElement* element = dom->createElement(u"entry");
            SetTextAttribute(element, u"url", credential.url);
            SetTextAttribute(element, u"user", credential.user);
            // Passwords are stored base64 with crypto-type set to match, so the load decodes them.
            SetTextAttribute(element, u"auth", EncodePassword(credential.auth));
            element->setAttribute(u"crypto-type", u"base64");
            root->appendChild(element);
        }
    }
    catch (const xercesc::DOMException&)
    {
        // Nothing has been written yet: the old file stays.
        SetError("Cannot build the credentials document");
        return false;
    }
    CUtf8String error;
    // On failure SavePrivateXmlFile fills error with the reason, which becomes the error text
    // unchanged.
    if (!SavePrivateXmlFile(document, path, &error))
    {
        SetError(error);
        return false;
    }
    SetError(CUtf8String());
    return true;
}
