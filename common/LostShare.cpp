/*
 * Joins the parts of the lost-share message; the closing advice hangs on the latest data root
 * look, not on `err`.
 */
#include "common/LostShare.h"

#include "common/LockFiles.h"
#include "platform/Paths.h"

namespace sx {

UnicodeString LostShareText(UnicodeStringView what, int err)
{
    UnicodeString text = UnicodeString(kLostShareHeading) + u"\n" + UnicodeString(what) + u"\n" +
                         FileErrorReason(err) + u"（エラー " + plat::IntToStr(err) + u"）";
    if (plat::LastDataRootLook() == plat::DataRootLook::NotFound)
        text += u"\n" + UnicodeString(kRestartAfterReconnect);
    return text;
}

} // namespace sx
