#pragma once
// The scanning rules of the web look-ups. The look-ups do not parse HTML:
// they search the cleaned page text for fixed markers, exactly and case-
// sensitively. Positions count UTF-16 units from 1, as the page rules are
// written; 0 means "not found". Nothing here reads past the end of a text.
#include "platform/UnicodeString.h"

namespace sx::web {

// The position of the first occurrence of `what` at or after position `from`; 0 when none.
int Find(UnicodeStringView text, UnicodeStringView what, int from = 1);

// At most `n` units of the text from position `p`: shorter at the end of the
// text, empty past it (a position below 1 counts as 1).
UnicodeString Window(UnicodeStringView text, int p, int n);

// The part before the first `what`; the whole text when it holds none.
UnicodeString UpTo(UnicodeStringView text, UnicodeStringView what);

bool Holds(UnicodeStringView text, UnicodeStringView what);

// Marks a match as used: its first unit (at `p`) becomes "_" in the page text
// itself, so the next Find of the same marker reaches the following one.
void MarkUsed(UnicodeString& text, int p);

} // namespace sx::web
