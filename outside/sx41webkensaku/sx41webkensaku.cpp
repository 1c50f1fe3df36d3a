// Stand-in for the web search program (menu 44): no window. The search-terminal
// menu only starts it by name and waits for it, so it ends at once.
// Exit codes: 0 done, 2 not started as menu 44.
#include "outside/standin/SettingsStandIn.h"

int main(int argc, char** argv)
{
    return outside::RunMenuStandIn(argc, argv, 44, "sx41webkensaku");
}
