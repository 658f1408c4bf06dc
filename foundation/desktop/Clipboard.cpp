/*
 * Routes every text operation on the clipboard through one process-wide port, held in an atomic
 * pointer, and falls back to an in-process clipboard while none is installed. Each reading or
 * writing call fetches the port once, opens it through a scope guard that closes it on every way
 * out, and does nothing when the open fails.
 */
#include "foundation/desktop/Clipboard.h"

#include "foundation/desktop/CMemoryClipboard.h"

#include <atomic>

namespace
{

// A function-local static, built on first use and kept until the program ends, so it can stand in
// whenever the installed pointer is null.
CMemoryClipboard& BuiltInClipboard()
{
    static CMemoryClipboard clipboard;
    return clipboard;
}

// Null means no port is installed; the built-in clipboard answers then.
std::atomic<IClipboardPort*> g_port{nullptr};

// Closes the clipboard however the caller leaves.
class OpenClipboard
{
public:
    // Whether Open succeeded is fixed at construction, so Close runs only for a clipboard that
    // really opened.
    explicit OpenClipboard(IClipboardPort& port) : m_port(port), m_open(port.Open()) {}
    ~OpenClipboard()
    {
        if (m_open)
            m_port.Close();
    }
    OpenClipboard(const OpenClipboard&) = delete;
    OpenClipboard& operator=(const OpenClipboard&) = delete;
    bool IsOpen() const { return m_open; }

private:
    IClipboardPort& m_port;
    bool m_open;
};

} // namespace

IClipboardPort* InstallClipboardPort(IClipboardPort* port)
{
    IClipboardPort* previous = g_port.exchange(port);
    // A null previous port is reported as the built-in one, so handing the result back to this
    // function restores the earlier state either way.
    return previous ? previous : &BuiltInClipboard();
}

IClipboardPort& GetClipboardPort()
{
    IClipboardPort* port = g_port.load();
    return port ? *port : BuiltInClipboard();
}

bool IsClipboardTextAvailable()
{
    IClipboardPort& port = GetClipboardPort();
    return port.IsFormatAvailable(IClipboardPort::TextFormat::Narrow) ||
           port.IsFormatAvailable(IClipboardPort::TextFormat::Unicode);
}

void GetClipboardText(CUtf8String& out)
{
    out.Empty();
    IClipboardPort& port = GetClipboardPort();
    OpenClipboard clipboard(port);
    if (!clipboard.IsOpen())
        return;
    std::string narrow;
    // Both formats are read in turn; when the Unicode text is there it replaces the narrow one.
    if (port.IsFormatAvailable(IClipboardPort::TextFormat::Narrow) && port.GetNarrowText(narrow))
        out.Assign(narrow.c_str(), 0, static_cast<unsigned>(narrow.size()));
    std::u16string unicode;
    if (port.IsFormatAvailable(IClipboardPort::TextFormat::Unicode) && port.GetUnicodeText(unicode))
        out.AssignWide(unicode.c_str(), 0, static_cast<unsigned>(unicode.size()));
}

void SetClipboardText(CUtf8String& target, const CUtf8String& text)
{
    IClipboardPort& port = GetClipboardPort();
    OpenClipboard clipboard(port);
    if (!clipboard.IsOpen())
        return;
    port.Clear();
    const char16_t* wide = text.GetWide();
    // A null wide form puts empty text on the clipboard after it has been cleared.
    port.SetUnicodeText(wide ? std::u16string(wide) : std::u16string());
    // When the clipboard could not be opened, the early return leaves `target` as it was.
    target.Assign(text);
}
