// Stand-in for the barcode printing program (menu 47): no window. The desk only
// starts it by name and does not look at what it does, so it ends at once.
// Exit codes: 0 done, 2 not started as menu 47.
#include "outside/standin/SettingsStandIn.h"

int main(int argc, char** argv)
{
    return outside::RunMenuStandIn(argc, argv, 47, "sx41barcode");
}
