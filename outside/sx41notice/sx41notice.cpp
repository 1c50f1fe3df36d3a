// Stand-in for the notice program (menu 66): no window. The launcher starts
// it with "66" and goes on at once, so it ends.
// Exit codes: 0 done, 2 not started as menu 66.
#include "outside/standin/SettingsStandIn.h"

int main(int argc, char** argv)
{
    return outside::RunMenuStandIn(argc, argv, 66, "sx41notice");
}
