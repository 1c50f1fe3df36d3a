// Stand-in for the per-collection list editors: no window. Its callers start
// it with "18" and the list's number (1 shops, 2 acceptance kinds, 3 expense
// items, 4 separate shelving, 5 shelves, 6 subjects, 7 classes, 8 material
// kinds), wait, and then read the list again whatever it did, so it ends at
// once and leaves every list as it was.
// Exit codes: 0 done, 2 not started with "18" and a list number 1..8.
#include <cstdio>

#include "platform/Process.h"

int main(int argc, char** argv)
{
    plat::SetCommandLine(argc, argv);
    const int list = plat::ParamCount() >= 2 ? plat::LeadingInt(plat::ParamStr(2)) : 0;
    if (plat::ParamCount() < 2 || plat::LeadingInt(plat::ParamStr(1)) != 18 || list < 1 || list > 8) {
        std::fprintf(stderr, "sx41kobetuenv: start it with 18 and a list number 1..8\n");
        return 2;
    }
    return 0;
}
