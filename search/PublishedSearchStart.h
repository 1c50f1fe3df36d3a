#pragma once
// Who the published-catalogue search is, and the desktop shortcut to the
// suite's start program that it makes on a first start.
#include <filesystem>
#include <string>
#include "common/MenuIdentity.h"
#include "platform/UnicodeString.h"

namespace sx::search {

MenuIdentity PublishedSearchIdentity();
// "バージョン": build 014 of 2017.07.30, "SX41koukai.exe" and the maker's line.
UnicodeString PublishedSearchVersionText();
// The manual in the browser.
UnicodeString PublishedSearchManualAddress();

// The first argument's leading number; 0 without one or for a word that is no number.
int PublishedSearchStartArgument(UnicodeStringView firstArgument);

inline constexpr const char16_t* kLauncherShortcutName = u"ShelvixV41";
// Only for a start argument of 0 or less, when the shortcut is not there
// yet and the start program `sx41start` lies in `programDir`. -1 nothing
// done, 0 made, else the errno.
int CreateLauncherShortcut(int startArgument, const std::string& programDir, const std::string& workingFolder,
                           const std::filesystem::path& desktop = {});

} // namespace sx::search
