#pragma once
// The maker's web site as this build knows it. The host is ours to choose and
// never a real vendor's; a build for another site defines SHELVIX_MAKER_SITE
// (with the final slash), e.g. -DSHELVIX_MAKER_SITE=u"https://downloads.example.org/".
#include "platform/UnicodeString.h"

#ifndef SHELVIX_MAKER_SITE
#define SHELVIX_MAKER_SITE u"https://www.shelvix.example/"
#endif

namespace sx {

inline constexpr const char16_t* kMakerSite = SHELVIX_MAKER_SITE;

// The product line of the version box and the maker's notice beneath it.
inline constexpr const char16_t* kProductName = u"ShelvixV4.1";
inline constexpr const char16_t* kMakerNotice = u"Copyright (C) Shelvix Project. All rights reserved.";

// "UpdateMenu/" + the program file: the download page of a program's newest build.
inline UnicodeString MakerDownloadAddress(UnicodeStringView programFile)
{
    UnicodeString file(programFile);
    if (!plat::EndsWith(file, u".exe"))
        file += u".exe";
    return UnicodeString(kMakerSite) + u"UpdateMenu/" + file;
}

// "Manual41/" + the manual's name: the web copy of a program's manual.
inline UnicodeString MakerManualAddress(UnicodeStringView manualName)
{
    return UnicodeString(kMakerSite) + u"Manual41/" + UnicodeString(manualName);
}

} // namespace sx
