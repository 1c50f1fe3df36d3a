// Stand-in for the book search program (menu 23): no window. The desk only
// starts it by name and does not look at what it does, so it ends at once.
// Exit codes: 0 done, 2 not started as menu 23.
#include <cstdio>

#include "platform/Process.h"

int main(int argc, char** argv)
{
    plat::SetCommandLine(argc, argv);
    if (plat::ParamCount() < 1 || plat::LeadingInt(plat::ParamStr(1)) != 23) {
        std::fprintf(stderr, "sx41skensaku: start it as menu 23\n");
        return 2;
    }
    return 0;
}
