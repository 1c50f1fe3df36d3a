#pragma once
// The national library search: the answer to an ISBN lists record links; the
// one with the highest item number is fetched and its labelled rows are read
// into the book data. The first source of a registration.
#include "platform/UnicodeString.h"

namespace sx::web {

// 1 when the record page had a title row, 0 when not; -1 the search was not
// fetched; -2 the service is in maintenance; -3 no record link qualified (both
// with a message); -5 no record address was chosen; -6 the record page was
// not fetched.
int LookupNdlBook(UnicodeStringView isbn);

// Of the record links in the cleaned result list, the one with the largest
// item number (the first among equals) that is not marked "資料種別" and is a
// plain record address; sets WebPages().Lndl1Url and Lndl1Sid. Its item
// number, 0 when none qualified, -2 when the list is empty.
int PickNdlDetailLink();

// The text of the first link ("<scheme>…>text") in a window of a page: the
// `length` units after the first ">" within 500 units of the link. false when
// there is no link or no ">".
bool NdlLinkText(UnicodeStringView window, UnicodeStringView scheme, int length, UnicodeString& text);

// One record link of the cleaned result list, read from the 2000 units that
// start at the link: its address (up to the first ">"), its entry text (cut
// before the first closing "</div>" form, through ParseNdlResultEntry) and
// its item number text (the 20 units after "-I", up to the next "-"). Each
// stays empty when its mark is missing; all do when there is no ">".
struct NdlListEntry {
    UnicodeString address;
    UnicodeString text;
    UnicodeString itemText;
};
NdlListEntry ReadNdlListEntry(UnicodeStringView window);

// A result entry with its inline tags turned into separators.
UnicodeString ParseNdlResultEntry(UnicodeStringView text);

// Reads the rows of WebPages().NdlDetailText into the book data: 1 when the
// title row was there, 0 when not, -2 when the text is empty.
int ParseNdlBookPage();

// The first "," becomes "，", the next "；", and the blanks go.
UnicodeString NormalizeAuthorHeading(UnicodeStringView text);
// The cataloguing program's name of the same rule.
inline UnicodeString SplitNdlListField(UnicodeStringView text)
{
    return NormalizeAuthorHeading(text);
}

// A title of the form "A : B": Title becomes A and B comes back; without the
// separator an empty text comes back and Title is left alone.
UnicodeString SplitNdlLabeledField(UnicodeStringView text);

} // namespace sx::web
