#pragma once
// The import program's identity and the parts of its start-up that are not
// windows: its system settings, its data folders and its manual.
#include "common/BuildCheck.h"
#include "common/MenuIdentity.h"
#include "common/SystemSettings.h"

namespace sx::inport {

inline constexpr int kInportMenu = 45;
inline constexpr int kInportBuild = 28;
inline constexpr const char16_t* kInportMenuText = u"045";
inline constexpr const char16_t* kMainCaption = u"ShelvixV4.1  データインポート";

MenuIdentity InportIdentity();
ManualNames InportManual();

// The import reads keys 3, 7, 9 and 10 only; the lock settings go into
// Locking() with the import's lock routine (no time-out line, no waiting
// mark). -2 when the file is missing, else 0.
int ReadInportSystemEnv();
// The import's lock routine: a refused take is neither logged nor marked.
void UseInportLocking();

// The per-PC folders and the catalogue folders the import writes into,
// each created when missing.
void MakeLocalFolders();

} // namespace sx::inport
