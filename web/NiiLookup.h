#pragma once
// The university book catalogue: a book's page by national bibliography
// number or ISBN, read for the title and its reading, the authors with their
// person pages (for the readings of their names), the contents texts, and
// rows that fill only what the national library left empty.
#include "platform/UnicodeString.h"

namespace sx::web {

// 1 when the page had a non-empty title row, 0 when not; -1 when the key is
// empty or the page was not fetched; -8 when the fetch raised an exception.
int LookupNiiBook(UnicodeStringView key, bool byNumber);

// Reads WebPages().NiiPageText (cleaning it on the way) into the book data:
// 1 when Title was set, else 0.
int ParseNiiBookPage();

// The reading of a person's name from the person page at `address`; empty
// when the page was not fetched or holds none.
UnicodeString ParseNiiPersonPage(UnicodeStringView address);

// "A:B": A goes to TitleReading (isReading) or Title, B comes back; without a
// ":" an empty text comes back and nothing is stored.
UnicodeString SplitAtColon(UnicodeStringView text, bool isReading);

// "A (B)": Volume becomes A and B comes back (up to ")", at most 200 units);
// without " (" an empty text comes back and Volume stays.
UnicodeString StripParenthesised(UnicodeStringView text);

} // namespace sx::web
