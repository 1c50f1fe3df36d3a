// Stand-in for the menu index by purpose (menu 5): no window. The launcher
// hands over to it with "5 ka"; nothing comes back, so it ends.
// Exit codes: 0 done, 2 not started as menu 5.
#include "outside/standin/SettingsStandIn.h"

int main(int argc, char** argv)
{
    return outside::RunMenuStandIn(argc, argv, 5, "sx41menuindex");
}
