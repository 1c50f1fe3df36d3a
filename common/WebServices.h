#pragma once
// The outside catalogue services as this build knows them: scheme and host of
// each, without a final slash. The values are ours to choose; a build for real
// services defines them, e.g. -DSHELVIX_NDL_BASE=u"https://search.example.org".
// Tests and demos reach fixture servers through SHELVIX_HTTP_HOSTS, never by
// changing these.
#include "platform/UnicodeString.h"

#ifndef SHELVIX_NDL_BASE
#define SHELVIX_NDL_BASE u"https://ndl.shelvix.example"
#endif
#ifndef SHELVIX_NII_BASE
#define SHELVIX_NII_BASE u"https://nii.shelvix.example"
#endif
#ifndef SHELVIX_CALIL_BASE
#define SHELVIX_CALIL_BASE u"https://calil.shelvix.example"
#endif

namespace sx {

// The national library search: "/api/openurl?isbn=" asks for an ISBN, and
// record pages lie under "/books/R".
inline constexpr const char16_t* kNdlBase = SHELVIX_NDL_BASE;
// The university book catalogue: book pages under "/webcatplus/details/book/",
// person pages at site-relative paths.
inline constexpr const char16_t* kNiiBase = SHELVIX_NII_BASE;
// The library-holdings service: "/book/" and the ISBN.
inline constexpr const char16_t* kCalilBase = SHELVIX_CALIL_BASE;

} // namespace sx
