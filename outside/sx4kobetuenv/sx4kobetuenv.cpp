// Stand-in for the class-name settings program: no window. The user register
// starts it with "7", waits, and then reads the class list again whatever it
// did, so it ends at once. Exit codes: 0 done, 2 not started with 7.
#include "outside/standin/SettingsStandIn.h"

int main(int argc, char** argv)
{
    return outside::RunMenuStandIn(argc, argv, 7, "sx4kobetuenv");
}
