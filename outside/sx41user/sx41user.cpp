// Stand-in for the full user program (menu 33): no window. The user register
// starts it in its own place with "33 kf" (register from a file) or "33 kk"
// (update from a file) and looks at nothing it does, so it ends at once.
// Exit codes: 0 done, 2 not started as menu 33.
#include "outside/standin/SettingsStandIn.h"

int main(int argc, char** argv)
{
    return outside::RunMenuStandIn(argc, argv, 33, "sx41user");
}
