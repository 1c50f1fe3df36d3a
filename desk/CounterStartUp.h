#pragma once
// The desk's start-up and close, in their fixed order, without a window: the
// settings readers, the hand-over to the school or system settings program
// when their file is missing, the newer-build offer, the catalogue base, the
// lists of the side panels and the login files; and at close the pending
// loan, then the pending return, before the desk leaves the register.
#include <functional>
#include "common/MenuIdentity.h"
#include "common/MenuLogin.h"
#include "desk/CounterDesk.h"
#include "platform/UnicodeString.h"

namespace sx::desk {

inline constexpr const char16_t* kCounterProgram = u"sx41kcounter";
inline constexpr int kCounterMenu = 49;
// The desk's identity: single instance "sx41counter", menu "049", "簡単カウンター".
MenuIdentity CounterIdentity();

inline constexpr const char16_t* kSchoolFileMissing = u"学校設定ファイルが見つかりません！\n設定メニューを起動します。";
inline constexpr const char16_t* kSystemFileMissing =
    u"システム設定ファイルが見つかりません！\n設定メニューを起動します。";
inline constexpr const char16_t* kClassUpdateMarkerPath = u"\\SHELVXGYO\\KASIDASI\\update_seito_kumi.txt";
inline constexpr const char16_t* kClassUpdateNotice =
    u"生徒の組情報がアップデートされていません。アップデートを行わずにこのメニューを利用すると、正しい貸出統計が記録で"
    u"きません。"
    u"（アップデートメニューは、｛利用者管理｝メニューから起動して下さい。）";

// The steps whose lists belong to the side panels; each returns the loader's
// result (negative: missing or unreadable). Unset steps are skipped.
struct CounterStartUpSteps {
    std::function<int()> readShopList;     // the per-collection defaults' shop list
    std::function<int()> loadAffiliations; // KYOUKA.csv, or "0:教科未設定"
    std::function<int()> loadNameVariants; // izitai.txt when it exists
};

enum class CounterStartOutcome {
    Run,        // the window goes on to show itself
    Refused,    // not started as menu 49: nothing registered or logged
    HandedOver, // a settings program replaces the desk (or could not be started): end
    Unreadable, // a settings file could not be read (its error shown): end, nothing handed over
    Updating,   // the newer build is being downloaded: end
};

struct CounterStartResult {
    CounterStartOutcome outcome = CounterStartOutcome::Run;
    int catalogueBase = 999; // CatalogueBaseValue
    // This terminal's lending locks a stopped program of this PC left, released.
    std::vector<UnicodeString> releasedLocks;
};

// FormCreate's steps 2 to 18 (the window notes the screen and its design size).
CounterStartResult CounterStartUp(MenuLogin& login, const CounterStartUpSteps& steps);

// \SHELVXDAT\Ebase41: the signed field at offset 8 as read, or 999 when the
// record was unreadable or had to be created (as 128 zero bytes).
int ReadCounterCatalogueBase();

// The close: a pending loan, then a pending return, then the register and the end line.
void CounterClose(CounterDesk& desk);

// The first activation's status texts.
struct CounterStatusTexts {
    UnicodeString opac;         // LopacOK
    UnicodeString unregistered; // LmitourokuOK
    UnicodeString web;          // Lidhttp: "◆", or "◇" with the web switched off
    UnicodeString lock;         // Lhaita
    bool lockVisible = true;
};
CounterStatusTexts CounterStatus();

// Whether the class-update notice is due: class names in use and no marker.
bool ClassUpdateNoticeDue();

} // namespace sx::desk
