// Stand-in for the full counter program (menu 30): no window. The easy desk
// hands a reserved book over to it by starting it in its own place with "30"
// and does not look at what it does, so it ends at once.
// Exit codes: 0 done, 2 not started as menu 30.
#include "outside/standin/SettingsStandIn.h"

int main(int argc, char** argv)
{
    return outside::RunMenuStandIn(argc, argv, 30, "sx41counter");
}
