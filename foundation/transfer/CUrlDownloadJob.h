#pragma once

// A runnable that downloads one URL into one file (for running a download on a CSysThread).

#include "foundation/files/CDiskFile.h"
#include "foundation/system/CRunnable.h"
#include "foundation/text/CUtf8String.h"
#include "foundation/transfer/CUrlTransfer.h"

class CUrlDownloadJob : public CRunnable
{
public:
    CUrlDownloadJob(const char* url, const char* targetPath);

    // Downloads the URL into the target (CUrlTransfer::Download).
    void Run() override;

    bool Succeeded() const { return m_succeeded; }
    const CDiskFile& GetTarget() const { return m_target; }
    const CUtf8String& GetUrl() const { return m_url; }
    // Status, headers and error of the download.
    const CUrlTransfer& GetTransfer() const { return m_transfer; }

private:
    CDiskFile m_target;
    CUtf8String m_url;
    CUrlTransfer m_transfer;
    bool m_succeeded = false;
};
