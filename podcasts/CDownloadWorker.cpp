#include "podcasts/CDownloadWorker.h"

#include "foundation/system/CSysProcess.h"
#include "foundation/system/CSysSemaphore.h"
#include "foundation/system/CSysThread.h"
#include "podcasts/CDownloadManager.h"
#include "settings/CConfig.h"

CDownloadWorker::CDownloadWorker(const CTransferItem& item, CDownloadManager* manager, CSysSemaphore* slot)
    : m_item(item), m_manager(manager), m_semaphore(slot), m_slotHeld(slot != nullptr)
{
    m_item.SetWorker(nullptr);
}

CDownloadWorker::~CDownloadWorker() = default;

bool CDownloadWorker::CreateThread()
{
    m_thread = std::make_unique<CSysThread>(this, 0);
    return m_thread != nullptr;
}

bool CDownloadWorker::StartThread()
{
    return m_thread != nullptr && m_thread->Start();
}

void CDownloadWorker::ReleaseSlot()
{
    if (m_slotHeld.exchange(false) && m_semaphore != nullptr)
        m_semaphore->Release();
}

void CDownloadWorker::Stop()
{
    m_stop.store(true);
    ReleaseSlot();
}

std::vector<std::string> CDownloadWorker::BuildPostProcessArguments(const CUtf8String& command,
                                                                    const CUtf8String& file,
                                                                    const CUtf8String& label)
{
    // Split first, replace afterwards: a file name or a channel title with blanks or quotes stays
    // one argument and can never add one.
    std::vector<std::string> arguments;
    std::string current;
    bool inQuotes = false;
    bool inArgument = false;
    for (const char* c = command.GetString(); *c != '\0'; ++c)
    {
        if (*c == '"')
        {
            inQuotes = !inQuotes;
            inArgument = true;
        }
        else if ((*c == ' ' || *c == '\t') && !inQuotes)
        {
            if (inArgument)
                arguments.push_back(current);
            current.clear();
            inArgument = false;
        }
        else
        {
            current += *c;
            inArgument = true;
        }
    }
    if (inArgument)
        arguments.push_back(current);
    for (std::string& argument : arguments)
    {
        // One pass per token over the original text: a "%n" inside the file path is not replaced.
        std::string out;
        for (std::size_t i = 0; i < argument.size(); ++i)
        {
            if (argument[i] == '%' && i + 1 < argument.size() &&
                (argument[i + 1] == 'f' || argument[i + 1] == 'n'))
            {
                out += argument[i + 1] == 'f' ? file.GetString() : label.GetString();
                ++i;
            }
            else
                out += argument[i];
        }
        argument = out;
    }
    if (!arguments.empty() && arguments.front().empty())
        arguments.clear();
    return arguments;
}

void CDownloadWorker::Run()
{
    // The manager's table holds this worker until WorkerFinished; this reference keeps it alive to
    // the end of Run, where it is destroyed with its thread object.
    std::shared_ptr<CDownloadWorker> self = shared_from_this();
    bool changed = false;
    const bool done = m_manager->DownloadItem(m_item, changed, nullptr, &m_stop);
    ReleaseSlot();
    if (done && !m_stop.load())
    {
        CConfig* config = GetConfig();
        const CUtf8String command =
            config != nullptr ? config->GetPodcastSettings().strPostProcessCommand : "";
        if (!command.IsEmpty())
        {
            const std::vector<std::string> arguments =
                BuildPostProcessArguments(command, m_item.GetLocalFile().GetPath(), m_item.GetLabel());
            if (!arguments.empty())
                LaunchDetached(arguments);
        }
    }
    m_manager->WorkerFinished(*this, changed);
}
