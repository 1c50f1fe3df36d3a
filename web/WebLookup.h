#pragma once
// The web look-ups of one ISBN in the order the registration runs them.
#include "platform/UnicodeString.h"

namespace sx::web {

struct WebLookupResults {
    int ndl = 0;
    int nii = 0;
};

// The national library first; then the university catalogue by the national
// bibliography number the national library found, and by the code as ISBN
// when there is none or that look-up failed. The book data is not reset here:
// the registration resets it before, asks its question about a missing title
// after, and asks the holdings service (LookupCalilBook) while ClassNumber is
// still empty.
WebLookupResults LookupNdlThenNii(UnicodeStringView code);

} // namespace sx::web
