#pragma once
// Readings from the input method: the kana reading of every composition
// committed while a name field has the focus is collected (as half-width
// katakana), converted into full-width katakana and written into the name
// field's reading field when the name field is left.
#include "platform/UnicodeString.h"

namespace sx::cataloguing {

// Half-width katakana to full-width, one output place per input character
// (a voiced or semi-voiced mark joins its letter); a character outside the
// table leaves a full-width blank; "*" ends the text. Empty when a mark
// follows a small letter or the result would take 299 places or more.
UnicodeString ConvertReadingToFullWidth(UnicodeStringView reading);

// The reading field of a name field ("" for any other field).
UnicodeString ReadingFieldOf(UnicodeStringView nameField);

// The reading field after a fill: unchanged when nothing was collected; the
// converted reading when it was empty; else its text, "　" and the reading.
UnicodeString FillReading(UnicodeStringView readingField, UnicodeStringView collected);

} // namespace sx::cataloguing
