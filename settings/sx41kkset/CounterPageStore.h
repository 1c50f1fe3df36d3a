#pragma once
// The counter page of the easy settings window over the shared lending-rules
// page (settings/LendingRulesPage.h): both files read and saved together.
#include "settings/LendingRulesPage.h"
#include "settings/sx41kkset/EasySettingsCommon.h"

namespace sx {

// Creates each missing file silently with its defaults and fills the page;
// the desk file's line 5 decides the mutual-lending choice. 0 when both files
// exist afterwards, -1 otherwise (a missing lending rules file leaves the desk
// file alone), kPageFileUnreadable when one cannot be read (its file error
// shown, its readError set; an unreadable lending rules file leaves the desk
// file alone too).
int ReadCounterSettings(CounterPage& page);

// 0 both written; -999 the lock was not obtained (message shown, neither file
// changed); otherwise the errno of the failed write: a failed lending rules
// write leaves both files as they were. When either file could not be read at
// start, nothing is written and its read errno is returned (its file error
// shown again). The lock is taken in lock modes 2 and 3 and released after
// the lending rules are written; a lock file this program did not take is
// never removed.
int WriteLendingRules(EasySettingsState& state, const CounterPage& page);

} // namespace sx
