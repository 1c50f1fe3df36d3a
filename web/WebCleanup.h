#pragma once
// The fixed cleanup steps that a fetched page goes through before its markers
// are searched, so that the markers can be written without blanks, quotes or
// formatting tags ("<a href="x">" is searched as "<ahref=x>"). The markers only
// match text that went through exactly these steps, in this order.
#include "platform/UnicodeString.h"

namespace sx::web {

// Encoded angle brackets become "＜" "＞"; the entity "&#38;", " </A>", "</a>",
// "<br />", the plain strong, span and paragraph tags, "&nbsp;", "&rsquo;" and
// the plain table, row, cell and h2 tags go. "&amp;" stays.
UnicodeString StripHtmlTags(UnicodeStringView text);

// ", " becomes "　"; other blanks become "　" (keepBlanks) or go; line feeds,
// carriage returns, tabs, form feeds, double quotes and apostrophes go.
UnicodeString CollapseWhitespace(UnicodeStringView text, bool keepBlanks);

// Every "&#039" goes (a ";" after it stays).
UnicodeString RemoveApostropheEntity(UnicodeStringView text);

// "<li>" becomes "／" and "</li>" goes; encoded angle brackets become "＜" "＞";
// "<strong>", "</strong>" and "&#034" go.
UnicodeString CleanListMarkup(UnicodeStringView text);

} // namespace sx::web
