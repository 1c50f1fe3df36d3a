// Stand-in for the help centre (menu 4): no window. The launcher hands over
// to it with "4 ka"; nothing comes back, so it ends.
// Exit codes: 0 done, 2 not started as menu 4.
#include "outside/standin/SettingsStandIn.h"

int main(int argc, char** argv)
{
    return outside::RunMenuStandIn(argc, argv, 4, "sx41helpcenter");
}
