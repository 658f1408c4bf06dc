#pragma once

// Text helpers for the SQL the feed store writes and for the dates and media types it stores.

#include "foundation/text/CUtf8String.h"

// The engine's text literal (dbTextLiteral): "0x" and, per UTF-16 code unit, its two bytes low
// byte first; '' for an empty text. It needs no quoting, whatever the text holds.
CUtf8String SqlTextLiteral(const CUtf8String& text);

// The text with every ' doubled, for statements that put the quotes around it themselves.
CUtf8String SqlQuotedText(const CUtf8String& text);

// Current local time as "%Y-%m-%d %H:%M:%S".
CUtf8String NowAsSqlDateTime();

// A feed's date text as "YYYY-MM-DD time" when year, month and day can be told apart (the time
// part empty when there is none); otherwise the upper-cased, trimmed text.
CUtf8String NormalizeFeedDate(const CUtf8String& text);

// Media type guessed from the extension of an enclosure URL: mov, mp4 and wmv give "video/mpeg",
// mp3 "audio/mpeg"; any other extension is returned as it stands.
CUtf8String NormalizeMediaType(const CUtf8String& url);
