#pragma once
// The per-collection settings program (sx41kobetuenv, menu 18): its identity,
// the settings it reads at start, its folders, texts per list kind and its
// window-state file.
#include <vector>
#include "common/MenuIdentity.h"
#include "common/ProgramStart.h"
#include "common/WindowPlacement.h"
#include "platform/UnicodeString.h"

namespace sx {

inline constexpr int kKobetuMenuNumber = 18;
inline constexpr const char16_t* kKobetuProgramFile = u"sx41kobetuenv";
inline constexpr const char16_t* kKobetuTitle = u"個別館環境設定";
inline constexpr const char16_t* kKobetuCaption = u"ShelvixV4.1  個別館データ設定";
inline constexpr const char16_t* kKobetuPlacementFile = u"sxz_kenv_1";
// The version box's own tag; the build check goes by the identity's build 26.
inline constexpr const char16_t* kKobetuVersionTag = u"BBLD2026,2019/09/19$";
inline constexpr int kKobetuDesignWidth = 900;
inline constexpr int kKobetuDesignHeight = 560;

inline constexpr const char16_t* kSaveQuestion = u"変更を保存しますか？";
inline constexpr const char16_t* kSaveQuestionCaption = u"保存の確認";
inline constexpr const char16_t* kSavedMessage = u"変更を保存しました。";
inline constexpr const char16_t* kNotSavedMessage = u"更新できませんでした！ errno=";
inline constexpr const char16_t* kSettingsInitFailed = u"システム設定ファイル初期化失敗！";

// BBLD1026,2019/07/19$, "018", "個別館環境設定", single instance "sx41kobetu".
MenuIdentity KobetuIdentity();

// What the program read at start.
struct KobetuSettings {
    int terminalNumber = 0;
    int lockMode = 0;
    int lockWait = 5;
    bool webOff = false;        // system key 7 "1"
    bool buildCheckOff = false; // system key 9 "1"
    bool localManual = false;   // system key 10 "1"
};
KobetuSettings& KobetuEnv();

// The program's folders on this PC and the shared drive, in order.
const std::vector<UnicodeString>& KobetuLocalFolders();

// The common start-up with this program's terminal reader (key 1 only; a
// missing file gives terminal 0, logged at 004) and its start line
// (menu number, slash, kind).
StartUpOptions KobetuStartUpOptions();
// Keys 3, 7, 9 and 10 of the system settings into KobetuEnv(). -2 when the
// file is missing, kSettingsUnreadable when it cannot be read, else 0.
int ReadKobetuSystemEnv();
// Only the school settings file's presence matters: -1 missing,
// kSettingsUnreadable when it cannot be read, else 0.
int ReadKobetuSchoolEnv();

// C:\SX41LENV\SXZ\sxz_kenv_1.txt, applied at every activation once accepted.
WindowPlacement KobetuPlacement(const WindowRect& design, const WindowRect& current, const ScreenLimits& screen);

// Explanation texts of the panel.
inline constexpr const char16_t* kChooseKindText = u"∨をクリックして、設定する個別館項目を指定して下さい。";
inline constexpr const char16_t* kChooseAgainText = u"左のリストの∨をクリックして、設定する個別館項目を撰んで下さい。";
UnicodeString KindExplanation(int kind);

// The close's end: unregister and the end line (place 111).
void KobetuClose();

} // namespace sx
