#pragma once
// The shared school settings file (\SHELVXGYO\SXI\school41.txt) as its
// writers see it: the lines a missing file receives and the lock its writers take.
#include <vector>
#include "common/SchoolSettings.h"
#include "platform/UnicodeString.h"

namespace sx {

inline constexpr const char16_t* kSchoolEnvLockName = u"school";

const std::vector<UnicodeString>& SchoolEnvDefaultLines();

} // namespace sx
