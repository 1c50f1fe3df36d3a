// Stand-in for the full counter program (menu 30): no window. The easy desk
// hands a reserved book over to it by starting it in its own place with "30"
// and does not look at what it does, so it ends at once.
// Exit codes: 0 done, 2 not started as menu 30.
#include <cstdio>

#include "platform/Process.h"

int main(int argc, char** argv)
{
    plat::SetCommandLine(argc, argv);
    if (plat::ParamCount() < 1 || plat::LeadingInt(plat::ParamStr(1)) != 30) {
        std::fprintf(stderr, "sx41counter: start it as menu 30\n");
        return 2;
    }
    return 0;
}
