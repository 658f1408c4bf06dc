#pragma once

// Stored site log-ins: a user name and password per web site, kept in memory in insertion order
// and in the file "auth.xml" of the data folder (passwords base64-encoded there, plain here).
//
// Two entries are the same site when their url texts are equal ignoring ASCII case; nothing else
// is normalised. The list guards itself with a lock: the log-in fetch uses it on worker threads
// while the preferences edit it on the user-interface thread.

#include "foundation/text/CUtf8String.h"

#include <list>
#include <mutex>

class CSiteCredential
{
public:
    CSiteCredential() = default;
    CSiteCredential(const char* url, const char* user, const char* auth);
    CSiteCredential(const CSiteCredential&) = default;
    CSiteCredential& operator=(const CSiteCredential&) = default;
    virtual ~CSiteCredential();

    CUtf8String url; // the key
    CUtf8String user;
    CUtf8String auth; // the password, plain text
};

class CSiteCredentialList
{
public:
    CSiteCredentialList();
    CSiteCredentialList(const CSiteCredentialList&) = delete;
    CSiteCredentialList& operator=(const CSiteCredentialList&) = delete;
    virtual ~CSiteCredentialList();

    // Null texts count as empty.
    bool Contains(const char* url) const;
    // Copies user and password of the matching entry; false, outputs untouched, when none matches.
    bool FindSiteCredential(const char* url, CUtf8String& user, CUtf8String& auth) const;
    // Replaces user and password of the matching entry; false when none matches (nothing added).
    bool UpdateSiteCredential(const char* url, const char* user, const char* auth);
    // Appends an entry unless the site is already listed (then nothing changes); true either way.
    bool AddSiteCredential(const char* url, const char* user, const char* auth);
    // Drops the site's entry when there is one and appends the new values at the end.
    bool SetSiteCredential(const char* url, const char* user, const char* auth);
    void RemoveSiteCredential(const char* url);
    // Replaces the caller's list by a copy of every entry in order; true when there was one.
    bool GetSiteCredentials(std::list<CSiteCredential>& out) const;
    unsigned GetCount() const;

    // Adds the entries of an auth.xml file (the first of two entries for one site wins; entries
    // without url or user are skipped). True when the file was read, also when it held no entry;
    // false for a file that is missing, does not parse or is not an "Auth" document (the reason in
    // the error text).
    bool LoadSiteCredentials(const char* path);
    // Writes every entry to the file, replacing it atomically; the file gets mode 0600.
    bool SaveSiteCredentials(const char* path) const;
    CUtf8String GetErrorText() const;

private:
    std::list<CSiteCredential>::iterator FindLocked(const char* url);
    std::list<CSiteCredential>::const_iterator FindLocked(const char* url) const;
    void SetError(const CUtf8String& text) const;

    mutable std::mutex m_lock; // guards everything below
    std::list<CSiteCredential> m_entries;
    mutable CUtf8String m_errorText;
};
