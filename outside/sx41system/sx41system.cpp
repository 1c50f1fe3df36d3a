// Stand-in for the ｛システム設定｝ program (menu 15): no window. Started as
// menu 15 (the easy settings program hands over with "15")
// it gives a missing settings file the defaults of the settings store and
// ends; an existing file is left as it is.
// Exit codes: 0 done, 2 not started as menu 15, 3 file error.
#include "common/SystemSettings.h"
#include "outside/standin/SettingsStandIn.h"
#include "settings/SystemSettingsStore.h"

int main(int argc, char** argv)
{
    return outside::RunSettingsStandIn(argc, argv, 15, "sx41system", sx::kSystemSettingsPath,
                                       sx::SystemEnvDefaultLines());
}
