#pragma once
// The kiosk's window-state files in C:\SX41LENV\SXZ: the remember flag
// (sxz_info_move.txt), the restore marker and settings-dialog placement
// (sxz_info.txt), and the placements of the main window (sxz_info_1.txt),
// the hit list (_4) and the detail dialog (_5). A placement file is four
// decimal lines: width, height, left, top.
#include <array>
#include "platform/UnicodeString.h"

namespace sx::kiosk {

inline constexpr const char16_t* kWindowStateFolder = u"C:\\SX41LENV\\SXZ";
inline constexpr const char16_t* kRememberFlagPath = u"C:\\SX41LENV\\SXZ\\sxz_info_move.txt";

// The file number of each window; 0 is the settings dialog (sxz_info.txt).
enum WindowSlot : int { kEnvWindow = 0, kMainWindow = 1, kListWindow = 4, kDetailWindow = 5 };
UnicodeString WindowStatePath(int slot);

struct Placement {
    int width = 0, height = 0, left = 0, top = 0;
    bool operator==(const Placement&) const = default;
};

struct WindowStates {
    int remember = 0;
    bool restore = false;
    std::array<Placement, 6> stored{}; // by slot; a size of 0 takes the window's own at its first activation
    // By slot: the errno of a placement file that stands but could not be
    // read; WritePlacement refuses it with that errno.
    std::array<int, 6> unread{};
    int screenWidth = 0, screenHeight = 0;
};
WindowStates& KioskWindowStates();

// Creates the folder, reads the remember flag and, when the restore marker
// exists, every placement file of exactly four lines (a value out of bounds
// becomes 0) and turns the restore flag on. A file there that cannot be read
// has its error shown (once); a placement file so (or every one, when the
// marker could not be looked at) is noted as unread. A remember flag that
// could not be read leaves `remember` as it was, so nothing is saved.
void ReadWindowStateFiles(int screenWidth, int screenHeight);

// The values a save writes: the size not above the screen, the position not below 0.
Placement ClampForSave(const Placement& p, int screenWidth, int screenHeight);
// Writes the window's four lines (clamped) and keeps them as stored. 0 or the errno.
int WritePlacement(int slot, const Placement& current);
// The remember flag, kept and written as the single line "1" or "0". 0 or the errno.
int WriteRememberFlag(int flag);
// Deletes every file of the set (sxz_info_move, sxz_info, _1 to _5) and turns the restore flag off.
void ReleaseWindowStates();

// Which stored position a window takes when placed: the hit list any but 0,
// the others any not negative.
enum class PositionRule { NotZero, NotNegative };
// One activation of a window: on the first, `own` notes its current
// placement and a stored size of 0 takes its own. With the restore flag on,
// the placement to set (a position the rule refuses keeps the current one,
// which becomes the stored one); off, the current one.
Placement ApplyPlacement(int slot, const Placement& current, bool firstActivation, Placement& own, PositionRule rule);

// \SHELVXGYO\SXI\wsysenv.txt: the book (key 4) and user (key 5) barcode
// modes of the junior kiosk; a missing file or an empty field keeps them. 0,
// or kSettingsUnreadable (its file error shown, the modes kept) when the file
// stands but cannot be read.
struct BarcodeModes {
    int book = 0;
    int user = 0;
};
inline constexpr const char16_t* kKioskSystemFilePath = u"\\SHELVXGYO\\SXI\\wsysenv.txt";
int ReadBarcodeLayoutEnv(BarcodeModes& modes);

} // namespace sx::kiosk
