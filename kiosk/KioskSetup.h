#pragma once
// What the kiosk's settings dialog does besides its page settings: the
// desktop shortcuts that start the kiosk, the pupils' year folders of its My
// Page tab, and the manual.
#include <filesystem>
#include <string>
#include <vector>
#include "platform/UnicodeString.h"

namespace sx::kiosk {

inline constexpr const char16_t* kNormalShortcutName = u"SX41インフォメーション";
inline constexpr const char16_t* kJuniorShortcutName = u"SX41Jrインフォメーション";
inline constexpr const char16_t* kShortcutMade = u"デスクトップにショートカットを作成しました。";
inline constexpr const char16_t* kShortcutFailed = u"ショートカットを作成できませんでした！";
inline constexpr const char16_t* kShortcutNoProgram =
    u"所定の実行プログラムが見つからない為、ショートカットを作成することができません！";

struct ShortcutOutcome {
    int result = 0; // 0 made; else the errno of the failed write (ENOENT: no program or no desktop)
    bool programMissing = false;
    std::filesystem::path path; // the file written
};
// Makes the shortcut of the normal ("43") or junior ("43 j") kiosk that
// starts sx41info in `programDir` (the folder the kiosk runs from), in
// `desktop` (the user's desktop folder when empty); shows the outcome and
// logs it (402/232 made, 403/811 failed). A missing program shows its
// message, writes nothing and logs nothing.
ShortcutOutcome MakeKioskShortcut(bool junior, const std::string& programDir,
                                  const std::filesystem::path& desktop = {});

// The pupils' year folders under \SHELVXGYO\KASIDASI (created when missing):
// S00..S99, then S2001..S2049, those that exist. None when a look could not
// be made (its file error shown).
std::vector<UnicodeString> ListPupilYearFolders();

// The local PDF when the manuals are installed, else the maker's web copy.
void OpenKioskManual(bool localManual);

} // namespace sx::kiosk
