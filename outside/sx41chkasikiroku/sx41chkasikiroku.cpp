// Stand-in for the lending-record checker (menu 64): no window, no check. The
// statistics program starts it with "64" and waits; it ends at once.
// Exit codes: 0 started as menu 64, 2 otherwise.
#include "outside/standin/SettingsStandIn.h"

int main(int argc, char** argv)
{
    return outside::RunMenuStandIn(argc, argv, 64, "sx41chkasikiroku");
}
