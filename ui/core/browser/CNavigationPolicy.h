#pragma once

// What the browser pane lets a page do. Pages the program writes are its own: they run with
// scripts off, and only from them (while one is shown, from its main frame) does an "app:" link
// run a command. A page the pane navigated to runs scripts as any web page does, and its "app:"
// links do nothing. "javascript:" addresses never load, and a link for another window opens in
// the pane only when it leads to the web. A local file ("file:") loads only when the program or
// the user at the address bar asked for it, or from a page the program wrote (whose feed texts
// were cleaned of such links, so those left are the program's own): a page's link or frame never
// shows the reader's files.
//
// Written pages have addresses of their own in the folder their files come from, told apart by a
// number, so the pane knows them when the view reports them.

#include "foundation/text/CUtf8String.h"

class CNavigationPolicy
{
public:
    // What becomes of a navigation about to start.
    struct CNavigating
    {
        bool veto = false;
        // An "app:" link to run as a command: the text after "app:".
        bool runCommand = false;
        CUtf8String command;
        // Scripts go off before the page arrives.
        bool scriptsOff = false;
    };

    // The program (or the user at the address bar) is about to load an address: the next navigation
    // of the main frame is its own, a local file included.
    void OnOwnNavigation() { m_ownNavigationPending = true; }

    // The address of the next written page, whose files come from `folder`.
    CUtf8String NewProgramPageUrl(const CUtf8String& folder);
    bool IsProgramPage(const CUtf8String& url) const;
    // Whether the page shown (its load ended) is one the program wrote.
    bool IsProgramPageShown() const { return m_programPageShown; }

    // A written page has been handed to the view: until its load ends the page shown is the old
    // one, whose source, title and links are not the program's.
    void OnWritingPage() { m_programPageShown = false; }
    CNavigating OnNavigating(const CUtf8String& url, bool mainFrame);
    // A page has replaced the shown one in the main frame; true when scripts go back on (a web page).
    bool OnNavigated(const CUtf8String& url);
    // A page's load has ended in the main frame.
    void OnLoaded(const CUtf8String& url) { m_programPageShown = IsProgramPage(url); }

    // Whether a link for another window opens in the pane.
    static bool OpensInPane(const CUtf8String& url);

private:
    CUtf8String m_programPageBase;
    unsigned m_pagesWritten = 0;
    bool m_programPageShown = false;
    bool m_ownNavigationPending = false;
};
