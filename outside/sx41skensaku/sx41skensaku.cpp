// Stand-in for the book search program (menu 23): no window. The desk only
// starts it by name and does not look at what it does, so it ends at once.
// Exit codes: 0 done, 2 not started as menu 23.
#include "outside/standin/SettingsStandIn.h"

int main(int argc, char** argv)
{
    return outside::RunMenuStandIn(argc, argv, 23, "sx41skensaku");
}
