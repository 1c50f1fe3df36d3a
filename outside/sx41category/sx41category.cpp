// Stand-in for the category menu: no window. The launcher hands over to it
// (the launcher's process becomes this one) with "0", or with "100" for the
// administrator form; nothing comes back, so it ends.
// Exit codes: 0 done, 2 not started with 0 or 100.
#include "outside/standin/SettingsStandIn.h"

int main(int argc, char** argv)
{
    return outside::RunMenuStandIn(argc, argv, {0, 100}, "sx41category");
}
