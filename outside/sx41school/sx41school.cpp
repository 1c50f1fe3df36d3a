// Stand-in for the ｛学校設定｝ program (menu 14): no window. Started as
// menu 14 (the easy settings program hands over with "14")
// it gives a missing settings file the defaults of the settings store and
// ends; an existing file is left as it is.
// Exit codes: 0 done, 2 not started as menu 14, 3 file error.
#include "common/SchoolSettings.h"
#include "outside/standin/SettingsStandIn.h"
#include "settings/SchoolSettingsStore.h"

int main(int argc, char** argv)
{
    return outside::RunSettingsStandIn(argc, argv, 14, "sx41school", sx::kSchoolSettingsPath,
                                       sx::SchoolEnvDefaultLines());
}
