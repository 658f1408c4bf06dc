/*
 * Registers the browser pane's commands and messages with the frame, and carries out the ones that
 * need work off the UI thread: viewing a page's source, subscribing from an address, looking for
 * feeds on a page and forwarding the page by mail. One shared CBrowserHandlers object, captured by
 * the registered lambdas, owns the work queue and the mail forwarder. Each job fetches or parses
 * on the worker and returns a follow-up that the frame's router runs on the UI thread, where panes
 * and services are touched. Most commands are enabled only while a browser pane exists.
 */
#include "ui/core/browser/FrameHandlersBrowser.h"
#include "ui/core/browser/CMailForwarder.h"
#include "ui/core/browser/FrameBrowser.h"
#include "ui/core/browser/IForwardMailDialogPort.h"
#include "ui/core/common/MessageBoxStyles.h"
#include "ui/core/frame/CMainFrameCore.h"
#include "ui/core/frame/FrameCommandIds.h"
#include "ui/core/frame/IBrowserPanePort.h"
#include "ui/core/frame/ISubscriptionPort.h"
#include "ui/core/frame/ProductSite.h"
#include "ui/core/frame/SubscriptionTree.h"

#include "feeds/CBaseHrefSink.h"
#include "feeds/CDocumentProbe.h"
#include "feeds/CFeedDiscovery.h"
#include "feeds/CFeedStore.h"
#include "foundation/desktop/IMessageBoxPort.h"
#include "foundation/messaging/FrameMessages.h"
#include "settings/StringTable.h"
#include "web/CVersion.h"
#include "web/WebLoginFetch.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{

// Paths on the product host: the page the update offer leads to, and the Search command's page.
constexpr const char* kDownloadPagePath = "/download/";
constexpr const char* kSearchPagePath = "/search/";

// `style` is passed through as the message box's buttons and icon.
void Tell(const CUtf8String& text, unsigned style)
{
    GetMessageBoxPort().Show(text.GetString(), "", style);
}

// `url` fetched into a temporary file of its own; false (nothing left behind) when that fails.
bool DownloadToTempFile(const CUtf8String& url, CDiskFile& file)
{
    // The reason a reservation fails is not shown; callers report a failure with their own
    // message.
    CUtf8String unusedCause;
    if (!ReserveTemporaryFile(url, file, unusedCause))
        return false;
    if (DownloadWithLogin(url, file, DefaultFetchTimeout(), nullptr, /*withLogin=*/true, kNeverPrompt))
        return true;
    // A failed download removes the reserved file, so a false result leaves nothing for the caller
    // to clean up.
    file.Delete();
    return false;
}

bool ReadWholeFile(const CDiskFile& path, CUtf8String& text)
{
    // Reads through a fresh read-mode handle on the same path rather than through the handle that
    // was written.
    CDiskFile file(path.GetPath().GetString(), CDiskFile::kModeRead);
    return file.Open() && file.ReadAll(text);
}

// A fetched document and what it turned out to be.
struct CFetchedDocument
{
    // False means the download failed and no other field is meaningful.
    bool fetched = false;
    // Stays unknown until the probe has looked at a fetched file.
    std::uint16_t kind = CDocumentProbe::kKindUnknown;
    CUtf8String location; // a redirect note's new address
    bool readable = false;
    CUtf8String text; // a web page's or an unknown document's text
    // Only an outline keeps its file past the worker job; every other kind's file is deleted
    // there.
    CDiskFile file;   // an outline, kept for its import dialog
};

// The feeds found on a page (confirmed and parsed), then those its head announced that are not
// among them yet, resolved against the page's address.
std::vector<CFoundFeed> CollectPageFeeds(const CUtf8String& url, const CUtf8String& pageText,
                                         const std::vector<CPageFeed>& announced)
{
    // Runs inside a worker job: every link found in the text is fetched and parsed, and only those
    // that parse are kept, with their channel's title and description.
    std::vector<CFoundFeed> found;
    // Confirmed links go in first, so an announced feed resolving to one of them, or repeating
    // another announced one, is skipped by insert's second member.
    std::set<std::string> known;
    CFeedDiscovery discovery(url);
    discovery.Discover(pageText);
    discovery.FilterFeedLinks();
    for (const CUtf8String& link : discovery.GetResults())
    {
        CFeedStore store;
        if (!store.FetchAndParse(link, DefaultFetchTimeout(), /*loginFlag=*/true, /*showErrors=*/false))
            continue;
        found.push_back(CFoundFeed{link, store.GetChannel().title, store.GetChannel().description});
        known.insert(link.GetString());
    }
    CBaseHrefSink resolver;
    resolver.SetPageUrl(url);
    for (const CPageFeed& feed : announced)
    {
        CUtf8String address;
        // An href that cannot be resolved against the page's address is dropped; announced feeds
        // carry no description.
        if (resolver.ResolveLink(feed.href, address) && known.insert(address.GetString()).second)
            found.push_back(CFoundFeed{address, feed.title, CUtf8String()});
    }
    return found;
}

class CBrowserHandlers
{
public:
    // The handlers' own queue and the forwarder's queue both hand their follow-ups to the frame's
    // router. The forwarder's callback for a missing sender sends WM_APP_EDIT_PERSONAL_SETTINGS.
    explicit CBrowserHandlers(CMainFrameCore& frame)
        : m_frame(frame), m_work(ToUi(frame)), m_forwarder(ToUi(frame), [&frame]() {
              frame.GetRouter().Send(FrameMessages::WM_APP_EDIT_PERSONAL_SETTINGS);
          })
    {
    }

    // Null without a browser pane; every caller in this class checks it first.
    IBrowserPanePort* Browser() const { return m_frame.GetPanes().browser; }

    void OnVersionChecked(bool fetched)
    {
        CConfig* config = GetConfig();
        // `fetched` comes from the message's wParam; a failed check or a missing config ends
        // without a word.
        if (!fetched || config == nullptr)
            return;
        // The offered version is read from CVersion::kFileName in the temporary folder; only a
        // version newer than the built-in one asks the user.
        const CVersion offered(CDiskFile(config->GetTempFolder().GetPath().GetString(), CVersion::kFileName));
        if (offered <= CVersion::BuiltIn())
            return;
        const int answer = GetMessageBoxPort().Show(LoadResourceString(kIdsUpdateAvailable).GetString(), "",
                                                    kMessageBoxYesNo | kMessageBoxIconQuestion);
        // Yes takes the pane to the download page on the product host.
        if (answer == kMessageBoxResultYes)
            NavigateBrowser(m_frame, GetProductHost() + kDownloadPagePath);
    }

    void ViewSource(const CUtf8String& url)
    {
        // On the worker: fetch into a temporary file and read it, and delete the file before the
        // follow-up, whatever the outcome; the text goes to the UI thread by copy.
        m_work.Post([this, url]() -> CFrameWorkQueue::FollowUp {
            CDiskFile file;
            CUtf8String text;
            const bool fetched = DownloadToTempFile(url, file) && ReadWholeFile(file, text);
            file.Delete();
            // A failure shows the address in the download-failed message; otherwise the text is
            // shown escaped, as a source page.
            return [this, url, fetched, text]() {
                if (!fetched)
                {
                    Tell(FormatResourceString(kIdsDownloadFailed, url), kMessageBoxOk);
                    return;
                }
                ShowSourcePage(url, text);
            };
        });
    }

    // A subscription from an address; a document naming a new location leads on to it, at most
    // kMaxSubscribeRedirects times and never back to an address this subscription tried.
    void Subscribe(const CUtf8String& url, int redirects, std::shared_ptr<std::set<std::string>> tried)
    {
        // `tried` is shared along one redirect chain. An empty address, one already tried, or a
        // redirect count above the limit stops silently: the chain starts at 0, so the fifth
        // redirect still runs and the sixth, at 6, does not.
        if (url.IsEmpty() || redirects > kMaxSubscribeRedirects || !tried->insert(url.GetString()).second)
            return;
        m_work.Post([this, url, redirects, tried]() -> CFrameWorkQueue::FollowUp {
            // The shared pointer carries the result to the follow-up, which needs a mutable
            // document because OnDocumentFetched deletes its file.
            auto document = std::make_shared<CFetchedDocument>();
            CDiskFile file;
            document->fetched = DownloadToTempFile(url, file);
            if (document->fetched)
            {
                const CDocumentProbe probe(file, url);
                document->kind = probe.GetKind();
                document->location = probe.GetLocation();
                // Only HTML or unknown documents are read as text.
                if (probe.IsHtml() || probe.IsUnknown())
                    document->readable = ReadWholeFile(file, document->text);
                // The outline's file survives the job; OnDocumentFetched deletes it after the
                // import dialog.
                if (probe.IsOpml())
                    document->file = file;
                else
                    file.Delete();
            }
            return [this, url, redirects, tried, document]() {
                OnDocumentFetched(url, redirects, tried, *document);
            };
        });
    }

    void FindFeedsOnPage(const CUtf8String& url, const CUtf8String& knownText)
    {
        // The feeds the page's head announced are read from the pane here, on the UI thread,
        // before the job starts.
        const std::vector<CPageFeed> announced =
            Browser() != nullptr ? Browser()->GetPageFeeds() : std::vector<CPageFeed>();
        m_work.Post([this, url, knownText, announced]() -> CFrameWorkQueue::FollowUp {
            CUtf8String text = knownText;
            // When the caller already holds the page's text, no second fetch is made.
            if (text.IsEmpty())
                FetchPageWithLogin(url, text, DefaultFetchTimeout(), nullptr, /*withLogin=*/true,
                                   kNeverPrompt);
            auto feeds = std::make_shared<std::vector<CFoundFeed>>(CollectPageFeeds(url, text, announced));
            // The list reaches the UI thread through a shared pointer, so the follow-up copies
            // only the pointer.
            return [this, feeds]() { OfferFeeds(*feeds); };
        });
    }

    void Forward()
    {
        // Without a pane, or when the pane gives no source, nothing is forwarded.
        if (Browser() == nullptr)
            return;
        CForwardPage page;
        if (!Browser()->GetPageSource(page.source))
            return;
        // Title and address are taken from the pane as it shows them now.
        page.title = Browser()->GetPageTitle();
        page.url = Browser()->GetAddressText();
        // The forwarder's result is not used here.
        m_forwarder.Forward(page, GetForwardMailDialog(m_frame.GetServices().forwardMailDialog));
    }

private:
    static CFrameWorkQueue::UiCall ToUi(CMainFrameCore& frame)
    {
        // Follow-ups run on the UI thread through the router's CallOnUiThread; `frame` is captured
        // by reference and must outlive both queues.
        return [&frame](CFrameWorkQueue::FollowUp followUp) {
            return frame.GetRouter().CallOnUiThread(std::move(followUp));
        };
    }

    // The text as it is, in the browser pane, with its address in the address bar.
    void ShowSourcePage(const CUtf8String& url, const CUtf8String& text)
    {
        if (Browser() == nullptr)
            return;
        // The address bar is set after the page is written, so it shows the fetched address.
        Browser()->WriteHtml(MakeSourcePage(text));
        Browser()->SetAddressText(url);
    }

    void OnDocumentFetched(const CUtf8String& url, int redirects,
                           const std::shared_ptr<std::set<std::string>>& tried, CFetchedDocument& document)
    {
        if (!document.fetched)
        {
            Tell(FormatResourceString(kIdsDownloadFailed, url), kMessageBoxOk);
            return;
        }
        switch (document.kind)
        {
        // A feed goes straight to the list chooser and, once a list is picked, to ShowChannel.
        case CDocumentProbe::kKindRss:
            SubscribeFeed(url);
            break;
        case CDocumentProbe::kKindOpml:
            // An outline is reported, then offered through the import dialog; its temporary file
            // is deleted afterwards, whatever was chosen.
            Tell(FormatResourceString(kIdsOnlyOpmlOutline, url), kMessageBoxOk);
            ImportOutline(document.file);
            document.file.Delete();
            break;
        case CDocumentProbe::kKindRedirect:
            // A redirect note runs Subscribe again with its location, one more redirect counted
            // and the same `tried` set.
            Subscribe(document.location, redirects + 1, tried);
            break;
        case CDocumentProbe::kKindHtml:
            // An HTML page whose text could not be read is only reported.
            if (!document.readable)
            {
                Tell(FormatResourceString(kIdsNormalWebPage, url), kMessageBoxOk);
                break;
            }
            // The browser loads the page itself: a stranger's page never counts as one the
            // program wrote.
            NavigateBrowser(m_frame, url);
            // The text already fetched is passed on, so FindFeedsOnPage does not fetch the page a
            // second time.
            FindFeedsOnPage(url, document.text);
            break;
        default:
            // Any other kind is reported and its text shown as source; a document that could not
            // be read shows an empty page.
            Tell(FormatResourceString(kIdsUnknownFormat, url), kMessageBoxOk);
            ShowSourcePage(url, document.text);
            break;
        }
    }

    std::vector<CUtf8String> ListLabels() const
    {
        std::vector<CUtf8String> labels;
        // These labels are what the choosers show; the index a chooser returns refers back into
        // this same vector.
        m_frame.CollectRefreshList(kNoTreeItem, labels, 1);
        return labels;
    }

    // The chosen list's node, or kNoTreeItem.
    TreeItem ListNode(const std::vector<CUtf8String>& labels, int index) const
    {
        // A chooser that leaves the index at -1, an index past the end, or no tree pane all give
        // kNoTreeItem.
        if (index < 0 || static_cast<std::size_t>(index) >= labels.size() ||
            m_frame.GetPanes().tree == nullptr)
            return kNoTreeItem;
        return FindTreeItem(*m_frame.GetPanes().tree, labels[static_cast<std::size_t>(index)], kNoTreeItem,
                            TreeMatch::Label, TreeNodeList);
    }

    void SubscribeFeed(const CUtf8String& url)
    {
        ISubscriptionPort* port = m_frame.GetServices().subscriptions;
        const std::vector<CUtf8String> labels = ListLabels();
        // Without a subscription port or any list, nothing is offered and the user is not told.
        if (port == nullptr || labels.empty())
            return;
        const TreeItem list = ListNode(labels, port->ChooseList(labels));
        if (list != kNoTreeItem)
            port->ShowChannel(list, url, CUtf8String());
    }

    void ImportOutline(const CDiskFile& file)
    {
        ISubscriptionPort* port = m_frame.GetServices().subscriptions;
        const std::vector<CUtf8String> labels = ListLabels();
        std::vector<CFoundFeed> chosen;
        int index = -1;
        // A missing port, no lists, or a chooser that returns false ends before anything is
        // subscribed.
        if (port == nullptr || labels.empty() ||
            !port->ChooseOutlineFeeds(file.GetPath(), labels, chosen, index))
            return;
        const TreeItem list = ListNode(labels, index);
        // Each chosen feed is shown under its outline title; when no list node was found, none is.
        for (const CFoundFeed& feed : chosen)
        {
            if (list != kNoTreeItem)
                port->ShowChannel(list, feed.url, feed.title);
        }
    }

    void OfferFeeds(const std::vector<CFoundFeed>& feeds)
    {
        if (feeds.empty())
        {
            // An empty result is told, not offered.
            Tell(LoadResourceString(kIdsNoFeedsOnPage), kMessageBoxOk);
            return;
        }
        ISubscriptionPort* port = m_frame.GetServices().subscriptions;
        const std::vector<CUtf8String> labels = ListLabels();
        std::vector<std::size_t> chosen;
        int index = -1;
        if (port == nullptr || labels.empty() || !port->ChooseFeeds(feeds, labels, chosen, index))
            return;
        const TreeItem list = ListNode(labels, index);
        for (const std::size_t entry : chosen)
        {
            // `chosen` holds indices into `feeds`; any out of range is skipped.
            if (list != kNoTreeItem && entry < feeds.size())
                port->ShowChannel(list, feeds[entry].url, feeds[entry].title);
        }
    }

    CMainFrameCore& m_frame;
    CFrameWorkQueue m_work;
    CMailForwarder m_forwarder;
};

CCommandState BrowserState(CMainFrameCore& frame, bool enabled = true)
{
    // Enabled only with a pane and `enabled`; the second member is always false here, unlike the
    // Browser Bar's, which follows IsBrowserBarShown.
    return CCommandState{frame.GetPanes().browser != nullptr && enabled, false};
}

} // namespace

CUtf8String MakeSourcePage(const CUtf8String& text)
{
    CUtf8String escaped(text);
    // "&" goes first, so the entities added for "<" and ">" are not escaped again: "a<b & c"
    // becomes "a&lt;b &amp; c".
    escaped.Replace("&", "&amp;");
    escaped.Replace("<", "&lt;");
    escaped.Replace(">", "&gt;");
    CUtf8String page("<pre>\n");
    page << escaped << "\n</pre>";
    return page;
}

void NavigateBrowser(CMainFrameCore& frame, const CUtf8String& url)
{
    // Without a pane the address is dropped silently.
    if (frame.GetPanes().browser != nullptr)
        frame.GetPanes().browser->Navigate(url);
}

void RegisterBrowserHandlers(CMainFrameCore& frame)
{
    // One handlers object is shared by every lambda below that needs it; `browser` reads the pane
    // on each call, so a pane created or removed later is seen.
    auto handlers = std::make_shared<CBrowserHandlers>(frame);
    CFrameMessageRouter& router = frame.GetRouter();
    CFrameCommands& commands = frame.GetCommands();
    auto browser = [&frame]() { return frame.GetPanes().browser; };

    commands.Register(FrameCommandIds::kCheckForUpdate, [&frame]() { frame.CheckForUpdate(); });
    router.Register(FrameMessages::WM_APP_VERSION_CHECKED,
                    [handlers](const CFrameCall& call) -> std::intptr_t {
                        // A non-zero wParam means the version file was fetched.
                        handlers->OnVersionChecked(call.wParam != 0);
                        return 0;
                    });
    // The address travels as the message's own text, so a sender's dialog may be gone by the time
    // a posted message is handled.
    router.Register(FrameMessages::WM_APP_VIEW_SOURCE, [handlers](const CFrameCall& call) -> std::intptr_t {
        // An empty address is ignored; the handler returns 0 either way.
        if (!call.text.IsEmpty())
            handlers->ViewSource(call.text);
        return 0;
    });
    router.Register(FrameMessages::WM_APP_SUBSCRIBE_URL, [handlers](const CFrameCall& call) -> std::intptr_t {
        // An empty address gets -1; otherwise a fresh `tried` set starts a chain at 0 redirects.
        if (call.text.IsEmpty())
            return -1;
        handlers->Subscribe(call.text, 0, std::make_shared<std::set<std::string>>());
        return 0;
    });
    commands.Register(
        FrameCommandIds::kLookForFeeds,
        [handlers, browser]() {
            if (browser() == nullptr)
                return;
            // The page that is loaded, not what the user may have typed into the address bar since.
            CUtf8String address = browser()->GetCurrentUrl();
            // Falls back to the bar's text only when the pane reports no loaded page.
            if (address.IsEmpty())
                address = browser()->GetAddressText();
            if (!address.IsEmpty())
                handlers->FindFeedsOnPage(address, CUtf8String());
        },
        [&frame]() { return BrowserState(frame); });

    commands.Register(
        FrameCommandIds::kFrequentQuestions,
        [&frame]() {
            CConfig* config = GetConfig();
            if (config == nullptr)
                return;
            const CDiskFile faq(config->GetProgramFolder().GetString(), "documents", "faq.html");
            NavigateBrowser(frame, CUtf8String("file://") + faq.GetPath());
        },
        [&frame]() { return BrowserState(frame); });
    // Web Site and Home both go to the product host's root.
    commands.Register(
        FrameCommandIds::kWebSite, [&frame]() { NavigateBrowser(frame, GetProductHost() + "/"); },
        [&frame]() { return BrowserState(frame); });
    commands.Register(
        FrameCommandIds::kBrowserBar,
        [browser]() {
            if (browser() != nullptr)
                browser()->ToggleBrowserBar();
        },
        [browser]() {
            // Enabled with a pane; the second member follows whether the bar is shown.
            return CCommandState{browser() != nullptr,
                                 browser() != nullptr && browser()->IsBrowserBarShown()};
        });

    // Back and Forward call the pane without a check of their own; their state keeps them disabled
    // when there is no pane or no history in that direction.
    commands.Register(
        FrameCommandIds::kBrowserBack, [browser]() { browser()->GoBack(); },
        [&frame, browser]() { return BrowserState(frame, browser() != nullptr && browser()->CanGoBack()); });
    commands.Register(
        FrameCommandIds::kBrowserForward, [browser]() { browser()->GoForward(); },
        [&frame, browser]() {
            return BrowserState(frame, browser() != nullptr && browser()->CanGoForward());
        });
    commands.Register(
        FrameCommandIds::kBrowserStop, [browser]() { browser()->Stop(); },
        [&frame]() { return BrowserState(frame); });
    commands.Register(
        FrameCommandIds::kBrowserRefresh, [browser]() { browser()->Reload(); },
        [&frame]() { return BrowserState(frame); });
    commands.Register(
        FrameCommandIds::kBrowserHome, [&frame]() { NavigateBrowser(frame, GetProductHost() + "/"); },
        [&frame]() { return BrowserState(frame); });
    // The product host's search page.
    commands.Register(
        FrameCommandIds::kBrowserSearch,
        [&frame]() { NavigateBrowser(frame, GetProductHost() + kSearchPagePath); },
        [&frame]() { return BrowserState(frame); });
    // Forwarding takes the page the pane shows; see CBrowserHandlers::Forward.
    commands.Register(
        FrameCommandIds::kBrowserSendEmail, [handlers]() { handlers->Forward(); },
        [&frame]() { return BrowserState(frame); });
}
