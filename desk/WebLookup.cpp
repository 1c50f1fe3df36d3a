/*
 * Looks a code up with the NDL lookup, then the NII lookup by WebData's JpNumber, falling back to
 * the code itself when that fails.
 */
#include "desk/WebLookup.h"

#include "desk/NdlLookup.h"
#include "desk/NiiLookup.h"
#include "desk/WebBookData.h"

namespace sx::web {

WebLookupResults LookupNdlThenNii(UnicodeStringView code)
{
    WebLookupResults results;
    results.ndl = LookupNdlBook(code);
    const UnicodeString number = WebData().JpNumber;
    results.nii = number.empty() ? -1 : LookupNiiBook(number, true);
    if (results.nii < 0)
        results.nii = LookupNiiBook(code, false);
    return results;
}

} // namespace sx::web
