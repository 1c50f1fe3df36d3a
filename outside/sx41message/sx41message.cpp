// Stand-in for the message program (menu 13): no window. The launcher starts
// it with "13 f" and goes on at once without looking at it, so it ends.
// Exit codes: 0 done, 2 not started as menu 13.
#include "outside/standin/SettingsStandIn.h"

int main(int argc, char** argv)
{
    return outside::RunMenuStandIn(argc, argv, 13, "sx41message");
}
