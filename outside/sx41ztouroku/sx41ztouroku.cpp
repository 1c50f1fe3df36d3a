// Stand-in for the cataloguing program of the full suite (menu 19): started
// as "19 <accession number>" it has no record to edit here and ends at once.
// Exit codes: 0 done, 1 no accession number, 2 not started as menu 19.
#include <cstdio>

#include "outside/standin/SettingsStandIn.h"
#include "platform/Process.h"

int main(int argc, char** argv)
{
    if (const int result = outside::RunMenuStandIn(argc, argv, 19, "sx41ztouroku"); result != outside::StandInDone)
        return result;
    if (plat::LeadingInt(plat::ParamStr(2)) <= 0) {
        std::fprintf(stderr, "sx41ztouroku: usage: sx41ztouroku 19 <accession number>\n");
        return 1;
    }
    return 0;
}
