/*
 * Scans an HTML page's tags for the first form whose method is post or get and that holds a
 * password input, then resolves that form's action against the page URL. FindLoginForm seeds a
 * CFormFinderSink with the page URL, hands it to CMarkupParser and copies it out once the parse
 * ends. The parser calls OnStartTag and OnEndTag in document order. The sink keeps one form's
 * state at a time: method, action, and parallel name and value lists. It clears that state for
 * each new form and for each closed form without a password, and sets the cancel flag once a
 * password form is complete. A "base" tag seen on the way replaces the base and site root taken
 * from the page URL.
 */
#include "web/CLoginFormFinder.h"

#include "foundation/markup/CMarkupParser.h"

#include <memory>

namespace
{

// Input types a log-in form is filled with; buttons, check boxes and the like are left out.
bool IsTakenInputType(const CUtf8String* type)
{
    // An input with no type attribute is a text input in HTML, so it is taken.
    if (type == nullptr)
        return true;
    for (const char* taken : {"text", "password", "submit", "hidden"})
    {
        if (type->EqualsNoCase(taken))
            return true;
    }
    return false;
}

// End of the part of a URL that can hold its path: a query or fragment ends it.
unsigned PathEnd(const CUtf8String& url, unsigned from)
{
    const char* text = url.GetString();
    for (unsigned i = from; i < url.GetLength(); ++i)
    {
        if (text[i] == '?' || text[i] == '#')
            return i;
    }
    return url.GetLength();
}

} // namespace

CFormFinderSink::CFormFinderSink() : m_inForm(false), m_inputCount(0), m_passwordFound(false) {}

void CFormFinderSink::SetBaseUrl(const CUtf8String& url)
{
    m_baseUrl.Empty();
    m_siteRoot.Empty();
    const int scheme = url.Find("://");
    // A URL without "://" after its first character leaves both empty, and GetActionUrl then gives
    // the action as written, "/..." included.
    if (scheme < 1)
        return;
    const unsigned hostStart = static_cast<unsigned>(scheme) + 3;
    const unsigned end = PathEnd(url, hostStart);
    const char* text = url.GetString();
    unsigned firstSlash = end;
    unsigned lastSlash = end;
    for (unsigned i = hostStart; i < end; ++i)
    {
        if (text[i] != '/')
            continue;
        if (firstSlash == end)
            firstSlash = i;
        lastSlash = i;
    }
    m_siteRoot.Assign(text, 0, firstSlash);
    if (lastSlash == end)
    {
        m_baseUrl = m_siteRoot;
        m_baseUrl.Append("/");
    }
    else
        m_baseUrl.Assign(text, 0, lastSlash + 1);
}

CUtf8String CFormFinderSink::GetActionUrl() const
{
    if (m_action.StartsWith("/"))
        return m_siteRoot + m_action;
    if (m_action.Contains("://"))
        return m_action;
    return m_baseUrl + m_action;
}

void CFormFinderSink::ClearInputs()
{
    m_inputCount = 0;
    m_names.clear();
    m_values.clear();
}

void CFormFinderSink::OnStartTag(const CUtf8String& tagName, CMarkupParser* parser, bool* cancel)
{
    const CMarkupAttributeMap& attributes = parser->GetAttributes();
    if (tagName.EqualsNoCase("base"))
    {
        if (const CUtf8String* href = attributes.Find("href"))
            SetBaseUrl(*href);
        return;
    }
    if (tagName.EqualsNoCase("form"))
    {
        // An unclosed log-in form followed by another form: the first one is the log-in form.
        if (m_inForm && m_passwordFound)
        {
            *cancel = true;
            return;
        }
        ClearInputs();
        m_passwordFound = false;
        m_action.Empty();
        m_method.Empty();
        const CUtf8String* method = attributes.Find("method");
        // Forms with any other method, or none, are not tracked: their inputs and their closing
        // tag are ignored until the next form tag.
        m_inForm = method != nullptr && (method->EqualsNoCase("post") || method->EqualsNoCase("get"));
        if (!m_inForm)
            return;
        m_method = *method;
        m_method.MakeLower();
        if (const CUtf8String* action = attributes.Find("action"))
            m_action = *action;
        return;
    }
    if (!m_inForm || !tagName.EqualsNoCase("input"))
        return;
    const CUtf8String* type = attributes.Find("type");
    if (!IsTakenInputType(type))
        return;
    const bool password = type != nullptr && type->EqualsNoCase("password");
    // A password input counts even without a name, but only named inputs enter the lists.
    // m_inputCount therefore always equals the length of both lists.
    if (password)
        m_passwordFound = true;
    const CUtf8String* name = attributes.Find("name");
    if (name == nullptr)
        return;
    m_names.push_back(*name);
    if (password)
        m_values.emplace_back(kPasswordPlaceholder);
    else if (const CUtf8String* value = attributes.Find("value"))
        m_values.push_back(*value);
    else
        m_values.emplace_back();
    ++m_inputCount;
}

void CFormFinderSink::OnEndTag(const CUtf8String& tagName, CMarkupParser*, bool* cancel)
{
    if (!m_inForm || !tagName.EqualsNoCase("form"))
        return;
    m_inForm = false;
    // Stopping here keeps the log-in form's lists; a form without a password is cleared so the
    // next form starts empty.
    if (m_passwordFound)
    {
        *cancel = true;
        return;
    }
    ClearInputs();
}

bool FindLoginForm(const CUtf8String& page, const CUtf8String& pageUrl, CFormFinderSink& form)
{
    auto sink = std::make_unique<CFormFinderSink>();
    sink->SetBaseUrl(pageUrl);
    CFormFinderSink* finder = sink.get();
    CMarkupParser parser;
    // The sink is released to the parser; finder stays a plain pointer to it and is read before
    // parser leaves scope.
    parser.SetHandler(sink.release());
    parser.ParseBuffer(page.GetString(), static_cast<int>(page.GetLength()));
    form = *finder;
    return form.HasPasswordForm();
}
