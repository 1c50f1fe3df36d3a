// Stand-in for the ｛貸出の環境設定｝ program (menu 58): no window. Started as
// menu 58 it gives a missing lending rules file and a missing desk terminal
// file the defaults of the settings store and ends; existing files are left
// as they are, so the desk's reading afterwards sees what was there.
// Exit codes: 0 done, 2 not started as menu 58, 3 file error.
#include <cstdio>

#include "common/DeskTerminalSettings.h"
#include "common/LendingRules.h"
#include "outside/standin/SettingsStandIn.h"
#include "settings/LendingRulesStore.h"

int main(int argc, char** argv)
{
    const int result = outside::RunSettingsStandIn(argc, argv, 58, "sx41kasienv", sx::kLendingRulesPath,
                                                   sx::LendingRulesDefaultLines());
    if (result != outside::StandInDone)
        return result;
    if (const int err = outside::CreateIfMissing(sx::kDeskTerminalSettingsPath, sx::DeskTerminalDefaultLines());
        err != 0) {
        std::fprintf(stderr, "sx41kasienv: the desk terminal file could not be written (errno %d)\n", err);
        return outside::StandInFileError;
    }
    return outside::StandInDone;
}
