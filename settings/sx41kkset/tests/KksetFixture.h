#pragma once
// The easy settings program's logic tests: the program fixture (a fresh data
// drive and drive C, a fixed clock, scripted boxes, every global put back)
// with the program's identity, log settings that record everything, its way
// of locking and its program state.
#include <string>
#include <vector>

#include "common/DailyLog.h"
#include "common/LockFiles.h"
#include "common/TerminalSettings.h"
#include "common/UiHooks.h"
#include "common/testing/ProgramFixture.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "settings/sx41kkset/EasySettingsCommon.h"
#include "settings/sx41kkset/EnvGrid.h"

namespace kkset_test {

// The lines of a file as CP932 bytes, each ended by CR LF.
inline std::string FileBytes(const std::vector<UnicodeString>& lines)
{
    UnicodeString text;
    for (const UnicodeString& line : lines)
        text += line + u"\r\n";
    return plat::Utf16ToCp932(text);
}

class KksetFixture : public sx::testing::ProgramFixture {
protected:
    KksetFixture()
    {
        UseIdentity(sx::KksetIdentity());
        state.terminalNumber = 0;
        sx::ApplyKksetLocking(state);
    }

    // The lock mode and wait as the system reader leaves them at start.
    void SetLocking(int mode, int wait)
    {
        state.lockMode = mode;
        state.lockWait = wait;
        sx::ApplyKksetLocking(state);
    }
    // The texts of the boxes shown, in order.
    std::vector<UnicodeString> Texts() const
    {
        std::vector<UnicodeString> texts;
        for (const auto& box : boxes)
            texts.push_back(box.text);
        return texts;
    }

    sx::EnvGrid grid;
    sx::EasySettingsState state;
};

} // namespace kkset_test
