#pragma once
// The shared lending rules file (kLendingRulesPath, written under the lock
// "kasienv" in lock modes 2 and 3) and this PC's desk terminal settings
// (kDeskTerminalSettingsPath, no lock) as their writers see them: paths, lock and the lines a missing file
// receives.
#include <vector>
#include "common/DeskTerminalSettings.h"
#include "common/LendingRules.h"
#include "platform/UnicodeString.h"

namespace sx {

inline constexpr const char16_t* kLendingRulesLockName = u"kasienv";

// The lending rules file is locked in lock modes 2 and 3 only.
inline bool LendingRulesLockNeeded(int lockMode)
{
    return lockMode == 2 || lockMode == 3;
}

const std::vector<UnicodeString>& LendingRulesDefaultLines();
// The lending-rules editor's own new file: every key 1 to 19, magazines not
// lent, no automatic registration.
const std::vector<UnicodeString>& LendingEditorDefaultLines();
const std::vector<UnicodeString>& DeskTerminalDefaultLines();

} // namespace sx
