/*
 * Downloads the constructor's URL into the target file through CUrlTransfer and keeps whether that
 * succeeded.
 */
#include "foundation/transfer/CUrlDownloadJob.h"

// A null target path becomes an empty path.
CUrlDownloadJob::CUrlDownloadJob(const char* url, const char* targetPath)
    : m_target(targetPath ? targetPath : "", CDiskFile::kModeWrite), m_url(url), m_transfer(url)
{
}

void CUrlDownloadJob::Run()
{
    m_succeeded = m_transfer.Download(m_target);
}
