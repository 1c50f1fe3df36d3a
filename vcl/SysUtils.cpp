/*
 * Turns a caught exception into UTF-16 text, chosen by its dynamic type.
 */
#include "vcl/SysUtils.h"

namespace vcl {

UnicodeString ExceptionMessage(const std::exception& e)
{
    if (auto* ours = dynamic_cast<const Exception*>(&e))
        return ours->Message();
    return plat::FromUtf8(e.what());
}

} // namespace vcl
