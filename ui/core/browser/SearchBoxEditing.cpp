/*
 * Carries out the search box's edit commands on UTF-8 text while the field reports positions in
 * characters. Each operation reads the field's text, turns the selection's character positions
 * into byte offsets, and rebuilds the text around those offsets. Cut reuses Copy, so the clipboard
 * is filled before the field changes.
 */
#include "ui/core/browser/SearchBoxEditing.h"

#include "foundation/desktop/Clipboard.h"

#include <algorithm>

namespace
{

// Byte offset of the character at `position` (the end for positions past it).
unsigned ByteOffset(const CUtf8String& text, long position)
{
    unsigned offset = 0;
    // Per character, one lead byte is skipped and then any continuation bytes (10xxxxxx); in "aéb"
    // (bytes 61 C3 A9 62) position 2 gives offset 3.
    for (long character = 0; character < position && offset < text.GetLength(); ++character)
    {
        ++offset;
        while (offset < text.GetLength() && (static_cast<unsigned char>(text.GetAt(offset)) & 0xC0) == 0x80)
            ++offset;
    }
    return offset;
}

struct Selection
{
    unsigned start = 0; // bytes
    unsigned end = 0;
    long startCharacter = 0;
};

bool ReadSelection(const IEditFieldPort& field, const CUtf8String& text, Selection& out)
{
    long start = 0;
    long end = 0;
    if (!field.GetSelection(start, end))
        return false;
    // A backwards selection is put in order so that end minus start, taken on unsigned offsets,
    // cannot wrap below zero.
    if (start > end)
        std::swap(start, end);
    out.start = ByteOffset(text, start);
    out.end = ByteOffset(text, end);
    out.startCharacter = start;
    return true;
}

} // namespace

bool CanCutOrCopySearchText(const IEditFieldPort& field)
{
    long start = 0;
    long end = 0;
    return field.HasFocus() && field.GetSelection(start, end) && start < end;
}

bool CanPasteIntoSearchText(const IEditFieldPort& field)
{
    return field.HasFocus();
}

bool CopySearchText(IEditFieldPort& field)
{
    if (!CanCutOrCopySearchText(field))
        return false;
    const CUtf8String text = field.GetText();
    Selection selection;
    if (!ReadSelection(field, text, selection))
        return false;
    CUtf8String copied;
    SetClipboardText(copied, CUtf8String(text.GetString(), selection.start, selection.end - selection.start));
    return true;
}

bool CutSearchText(IEditFieldPort& field)
{
    const CUtf8String text = field.GetText();
    Selection selection;
    // The selection is read before Copy so the bytes removed below are the ones that were copied.
    if (!ReadSelection(field, text, selection) || !CopySearchText(field))
        return false;
    CUtf8String rest(text.GetString(), 0, selection.start);
    // Appending from the end offset keeps everything after the selection, so only the selected
    // bytes drop out.
    rest << (text.GetString() + selection.end);
    field.SetText(rest);
    field.SetInsertionPoint(selection.startCharacter);
    return true;
}

bool PasteIntoSearchText(IEditFieldPort& field)
{
    if (!CanPasteIntoSearchText(field))
        return false;
    CUtf8String pasted;
    GetClipboardText(pasted);
    const CUtf8String text = field.GetText();
    Selection selection;
    if (pasted.IsEmpty() || !ReadSelection(field, text, selection))
        return false;
    CUtf8String result(text.GetString(), 0, selection.start);
    // The pasted text replaces the selection; with an empty selection start equals end, so it is
    // inserted at the caret.
    result << pasted << (text.GetString() + selection.end);
    field.SetText(result);
    return true;
}
