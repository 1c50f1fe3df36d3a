// Stand-in for the cataloguing program of the full suite (menu 19): started
// as "19 <accession number>" it has no record to edit here and ends at once.
// Exit codes: 0 done, 1 not started as menu 19 with a number.
#include <cstdio>

#include "platform/Process.h"
#include "platform/UnicodeString.h"

int main(int argc, char** argv)
{
    plat::SetCommandLine(argc, argv);
    if (plat::ParamStr(1) != u"19" || plat::LeadingInt(plat::ParamStr(2)) <= 0) {
        std::fprintf(stderr, "sx41ztouroku: usage: sx41ztouroku 19 <accession number>\n");
        return 1;
    }
    return 0;
}
