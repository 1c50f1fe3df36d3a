#pragma once
// This PC's terminal settings file (C:\SX41LENV\wtanmatu.txt) as its writers
// see it: its folder and the lines a missing file receives from the settings
// store. The file is this PC's own, so it is written without a lock.
#include <vector>
#include "common/TerminalSettings.h"
#include "platform/UnicodeString.h"

namespace sx {

inline constexpr const char16_t* kTerminalFolder = u"C:\\SX41LENV";

const std::vector<UnicodeString>& TerminalEnvDefaultLines();

} // namespace sx
