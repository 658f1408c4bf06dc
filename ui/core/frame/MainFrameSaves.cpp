// Telling the user about the program's own files that could not be written or read whole.

#include "ui/core/frame/CMainFrameCore.h"

#include "foundation/desktop/IMessageBoxPort.h"
#include "settings/StringTable.h"

void CMainFrameCore::ShowSaveFailure(const CUtf8String& file, const CUtf8String& why)
{
    CUtf8String text = FormatResourceString(kIdsFileNotSaved, file);
    if (!why.IsEmpty())
        text << "\n\n" << why;
    GetMessageBoxPort().Show(text.GetString(), "", kMessageBoxOk | kMessageBoxIconError);
}

void CMainFrameCore::ShowDamagedFile(const CUtf8String& file, const CUtf8String& keptAs,
                                     const CUtf8String& reason, const CUtf8String& more)
{
    CUtf8String text = FormatResourceString(kIdsFileNotReadWhole, file);
    text << "\n"
         << (keptAs.IsEmpty() ? LoadResourceString(kIdsFileNotWrittenOver)
                              : FormatResourceString(kIdsFileKeptAs, keptAs));
    if (!more.IsEmpty())
        text << "\n" << more;
    if (!reason.IsEmpty())
        text << "\n\n" << reason;
    GetMessageBoxPort().Show(text.GetString(), "", kMessageBoxOk | kMessageBoxIconError);
}

void CMainFrameCore::TellDamagedFile(const CUtf8String& file, const CUtf8String& keptAs,
                                     const CUtf8String& reason, const CUtf8String& more)
{
    // Told once the window runs, not from inside its creation (the window is not shown yet).
    m_router.CallOnUiThread(
        [this, file, keptAs, reason, more]() { ShowDamagedFile(file, keptAs, reason, more); });
}

void CMainFrameCore::WatchDownloadListFile()
{
    if (!m_downloadManager)
        return;
    CUtf8String file;
    CUtf8String keptAs;
    CUtf8String reason;
    if (m_downloadManager->GetLoadProblem(file, keptAs, reason))
    {
        CUtf8String count;
        count << static_cast<long>(m_downloadManager->GetCount());
        TellDamagedFile(file, keptAs, reason, FormatResourceString(kIdsQueueEntriesRead, count));
    }
    // Workers save the queue too: what they could not write is told on the UI thread.
    m_downloadManager->SetSaveFailureHandler([this](const CUtf8String& failed, const CUtf8String& why) {
        m_router.CallOnUiThread([this, failed, why]() { ShowSaveFailure(failed, why); });
    });
}

void CMainFrameCore::SaveSettingsFiles()
{
    CConfig* config = GetConfig();
    if (config == nullptr)
        return;
    if (!config->SaveCredentials())
        ShowSaveFailure(config->GetCredentialsFilePath().GetPath(), config->GetSaveErrorText());
    if (!config->Save())
        ShowSaveFailure(config->GetConfigFilePath().GetPath(), config->GetSaveErrorText());
}
