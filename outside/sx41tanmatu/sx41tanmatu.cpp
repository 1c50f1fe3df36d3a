// Stand-in for the ｛端末設定｝ program (menu 16): no window. Started as
// menu 16 (the menus start it with "16")
// it gives a missing settings file the defaults of the settings store and
// ends; an existing file is left as it is.
// Exit codes: 0 done, 2 not started as menu 16, 3 file error.
#include "common/TerminalSettings.h"
#include "outside/standin/SettingsStandIn.h"
#include "settings/TerminalSettingsStore.h"

int main(int argc, char** argv)
{
    return outside::RunSettingsStandIn(argc, argv, 16, "sx41tanmatu", sx::kTerminalSettingsPath,
                                       sx::TerminalEnvDefaultLines());
}
