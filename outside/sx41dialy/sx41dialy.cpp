// Stand-in for the library diary (menu 12): no window. The launcher starts it
// with "12 0" and waits for it, relying on nothing it does, so it ends at once.
// Exit codes: 0 done, 2 not started as menu 12.
#include "outside/standin/SettingsStandIn.h"

int main(int argc, char** argv)
{
    return outside::RunMenuStandIn(argc, argv, 12, "sx41dialy");
}
