/*
 * Chains two look-ups through the shared WebData: the JpNumber read after the first picks the
 * second's key, and a negative result brings the retry by code.
 */
#include "web/WebLookup.h"

#include "web/NdlLookup.h"
#include "web/NiiLookup.h"
#include "web/WebBookData.h"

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
