// Stand-in for the lending status program (menu 52): no window. The desk only
// starts it by name and does not look at what it does, so it ends at once.
// Exit codes: 0 done, 2 not started as menu 52.
#include "outside/standin/SettingsStandIn.h"

int main(int argc, char** argv)
{
    return outside::RunMenuStandIn(argc, argv, 52, "sx41ktien");
}
