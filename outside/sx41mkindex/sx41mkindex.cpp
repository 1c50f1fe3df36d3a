// Stand-in for the keyword-index rebuild program (menu 28): no window, no
// rebuild. The cataloguing program hands over to it with "28"; it ends at once.
// Exit codes: 0 started as menu 28, 2 otherwise.
#include "outside/standin/SettingsStandIn.h"

int main(int argc, char** argv)
{
    return outside::RunMenuStandIn(argc, argv, 28, "sx41mkindex");
}
