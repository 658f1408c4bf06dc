#pragma once

// Finds the log-in form of an HTML page: the first form whose method is "post" or "get" and that
// holds a password input. Its taken inputs become name/value lists in document order, with the
// placeholder kPasswordPlaceholder as the value of every password input and "" for an input without
// a value; the action is resolved against the page's base (or a "base" tag) to an absolute URL.

#include "foundation/markup/CMarkupHandler.h"
#include "foundation/text/CUtf8String.h"

#include <vector>

class CFormFinderSink : public CMarkupHandler
{
public:
    // Stands for the password among the form's values until the log-in fills them in.
    static constexpr const char* kPasswordPlaceholder = "_auth_";

    CFormFinderSink();

    // Base and site root from a URL: with "://" at position 1 or later, the site root is scheme and
    // host (no trailing "/") and the base the URL's directory ending in "/"; query and fragment are
    // ignored. Anything else gives an empty base and site root.
    void SetBaseUrl(const CUtf8String& url);
    const CUtf8String& GetBaseUrl() const { return m_baseUrl; }
    const CUtf8String& GetSiteRoot() const { return m_siteRoot; }

    // True once a form with a password input has been read.
    bool HasPasswordForm() const { return m_passwordFound; }
    // "post" or "get".
    const CUtf8String& GetMethod() const { return m_method; }
    const CUtf8String& GetAction() const { return m_action; }
    // The action made absolute: "/..." joins the site root, a text with "://" stands as it is,
    // anything else (an empty action too) joins the base.
    CUtf8String GetActionUrl() const;
    int GetInputCount() const { return m_inputCount; }
    const std::vector<CUtf8String>& GetNames() const { return m_names; }
    const std::vector<CUtf8String>& GetValues() const { return m_values; }

    void OnStartTag(const CUtf8String& tagName, CMarkupParser* parser, bool* cancel) override;
    void OnEndTag(const CUtf8String& tagName, CMarkupParser* parser, bool* cancel) override;

private:
    void ClearInputs();

    bool m_inForm;
    int m_inputCount;
    bool m_passwordFound;
    CUtf8String m_method;
    CUtf8String m_action;
    CUtf8String m_baseUrl;
    CUtf8String m_siteRoot;
    std::vector<CUtf8String> m_names;
    std::vector<CUtf8String> m_values;
};

// Scans `page` with a CFormFinderSink based on `pageUrl` and copies the sink's findings to `form`.
// True when the page holds a log-in form.
bool FindLoginForm(const CUtf8String& page, const CUtf8String& pageUrl, CFormFinderSink& form);
