// Stand-in for the class-name settings program: no window. The user register
// starts it with "7", waits, and then reads the class list again whatever it
// did, so it ends at once. Exit codes: 0 done, 2 not started with 7.
#include <cstdio>

#include "platform/Process.h"

int main(int argc, char** argv)
{
    plat::SetCommandLine(argc, argv);
    if (plat::ParamCount() < 1 || plat::LeadingInt(plat::ParamStr(1)) != 7) {
        std::fprintf(stderr, "sx4kobetuenv: start it with 7\n");
        return 2;
    }
    return 0;
}
