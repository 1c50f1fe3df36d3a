#pragma once
// The library-holdings service: the last source, asked only for the
// classification number when the national library gave none. Its page is
// read as fetched, without cleanup.
#include "platform/UnicodeString.h"

namespace sx::web {

// 1 when ClassNumber was set; -1 when the ISBN is empty, the page was not
// fetched or holds no "NDC"; -2 when no ">" follows the "NDC"; -8 when the
// fetch raised an exception.
int LookupCalilBook(UnicodeStringView isbn);

// The value after the page's first "NDC" into ClassNumber: 1, -1 or -2 as above.
int ParseCalilPage();

} // namespace sx::web
