// Stand-in for the barcode printing program (menu 47): no window. The desk only
// starts it by name and does not look at what it does, so it ends at once.
// Exit codes: 0 done, 2 not started as menu 47.
#include <cstdio>

#include "platform/Process.h"

int main(int argc, char** argv)
{
    plat::SetCommandLine(argc, argv);
    if (plat::ParamCount() < 1 || plat::LeadingInt(plat::ParamStr(1)) != 47) {
        std::fprintf(stderr, "sx41barcode: start it as menu 47\n");
        return 2;
    }
    return 0;
}
