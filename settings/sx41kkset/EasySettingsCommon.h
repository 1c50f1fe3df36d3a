#pragma once
// The easy settings program (sx41kkset, menu 53): its identity, the program
// state its page readers fill and its writers use, its way of locking, and
// the start-up pieces it does its own way.
#include "common/MenuIdentity.h"
#include "common/MenuLists.h"
#include "common/ProgramStart.h"
#include "common/WindowPlacement.h"
#include "platform/UnicodeString.h"
#include "settings/PageFiles.h"

namespace sx {

inline constexpr int kKksetMenuNumber = 53;
inline constexpr const char16_t* kKksetProgramFile = u"sx41kkset";
inline constexpr const char16_t* kKksetTitle = u"簡単環境設定";
inline constexpr const char16_t* kKksetPlacementFile = u"sxz_kkset_1";

// The release label's design text, and what a first line without fields shows.
inline constexpr const char16_t* kReleaseDesignText = u"R4.1000";
inline constexpr const char16_t* kReleaseNoFieldText = u"L4.1045";

inline constexpr const char16_t* kForeignLockMessage = u"他の端末により排他抑制されました！";


// What the program keeps apart from its pages while it runs. The readers fill
// it once at start; the lock decisions use the values read then, not what a
// page shows later.
struct EasySettingsState {
    int terminalNumber = -1;   // owner of every lock this program takes
    int schoolNumber = 0;      // the barcode test scans compare with it
    int lockMode = 0;          // system line 3 field 1 as read
    int lockWait = 0;          // system line 3 field 2 as read
    bool webOff = false;       // system line 7 is "1"
    bool autoCheckOff = false; // system line 9 is "1"
    bool localManual = false;  // system line 10 is "1"
    int changedMark = 0;       // the window's unsaved-changes mark
};

// BBLD1024,2019/08/08$, "053", build 24, "簡単環境設定", no weekday names.
MenuIdentity KksetIdentity();

// This program's lock routine: the common one with no waiting mark and no
// time-out line, waiting the lock wait read at start (capped at 30 by it).
// Called once the system settings are read.
void ApplyKksetLocking(const EasySettingsState& state);

// The start line's detail is the menu number alone ("53").
StartUpOptions KksetStartUpOptions();

// A school or system settings file that cannot be had ends the program at
// start: the message (for a missing file; an unreadable one has shown its
// file error), the 605 line (places 103 and 104) and the register removal.
void ReportSchoolFileMissing(int result);
void ReportSystemFileMissing(int result);
// The close: the end line at place 106, then the register removal.
void KksetClose();

// Fills the release label from the first line of the menu list.
// 0 read, -1 no menu list, -2 no line, -3 an empty first line; the label
// keeps what it held on a negative result.
int ReadReleaseVersion(UnicodeString& releaseLabel);

// The window-state file "C:\SX41LENV\SXZ\sxz_kkset_1.txt": marks
// "オリジナルに戻す" when missing, "終了時の状態を保存" when valid, and is
// applied at the window's first activation.
PlacementVariant KksetPlacementVariant();
// LoadWindowPlacement: `design` is the window as designed, `current` where it
// stands now, `screen` the desktop's right and bottom edges.
WindowPlacement LoadWindowPlacement(const WindowRect& design, const WindowRect& current, const ScreenLimits& screen);

} // namespace sx
