#pragma once
// The look a search terminal gives its menu window
// (C:\SX41LENV\wtanmatu_kensakumenu.txt): background picture or colour, the font, colour
// and mode of five texts, the usable buttons and the settings panel's
// password. One keyed line per item, CP932, CR LF.
#include <array>
#include <optional>
#include <vector>
#include "platform/StringList.h"
#include "platform/UnicodeString.h"

namespace sx::search {

inline constexpr const char16_t* kMenuDesignFolder = u"C:\\SX41LENV";
inline constexpr const char16_t* kMenuScreenSettingsPath = u"C:\\SX41LENV\\wtanmatu_kensakumenu.txt";
// The highlight swatch's colour before any file gave one.
inline constexpr int kDesignHighlightColor = 16766421;
inline constexpr int kDesignTexts = 5; // title 1, title 2, school, maker's name, clock and date
inline constexpr int kMenuButtons = 6;

// A blank in a font name would split the field, so it is kept as "+".
UnicodeString EncodeFontName(UnicodeStringView name);
UnicodeString DecodeFontName(UnicodeStringView name);

// One text's line (keys 4 to 8) as read.
struct TextDesign {
    int mode = 0;               // 1 highlight (opaque), else transparent
    UnicodeString fontName;     // decoded; empty: the label keeps its font name
    UnicodeString colorField;   // empty: keeps its colour
    UnicodeString sizeField;    // empty: keeps its size
    UnicodeString panelField;   // "name,colour,size" as read; empty when all three were empty
};

// What the file gave; an item the file lacks keeps the window's design.
struct MenuDesign {
    std::optional<UnicodeString> picture; // key 1, may be empty (no picture)
    std::optional<int> background;        // key 2
    std::optional<int> highlight;         // key 3
    std::array<std::optional<TextDesign>, kDesignTexts> texts;
    std::array<bool, kMenuButtons> buttonOff{}; // key 9: a "0" flag
    UnicodeString password;                    // key 10 as stored: a digest, or a password older files kept in clear
};

// The parse of the file's lines: empty lines and lines whose field count
// does not fit their key are skipped; a later line of a key wins.
MenuDesign ParseMenuDesign(const plat::TStringList& lines);

// 0 read; -1 when C:\SX41LENV was missing (then created) or the file is
// missing; -2 when it exists but cannot be read (nothing taken from it).
int LoadMenuDesign(MenuDesign& design);

// The panel's state as the save writes it.
struct MenuDesignSave {
    UnicodeString picture;
    int background = 0;
    int highlight = kDesignHighlightColor;
    std::array<int, kDesignTexts> modes{};
    std::array<UnicodeString, kDesignTexts> fontFields; // empty: not set
    std::array<bool, kMenuButtons> buttons{};
    UnicodeString passwordField; // the one-way form; empty: no line 10
};
std::vector<UnicodeString> MenuDesignLines(const MenuDesignSave& save);
// Writes the file whole. 0, or -1 when the write failed (the file as it was).
int SaveMenuDesign(const MenuDesignSave& save);

// ---- the settings panel's password -------------------------------------------

// What Epass shows while a password is stored; the password itself never
// reaches the field.
inline constexpr const char16_t* kPasswordPlaceholder = u"************";

// The password the panel's field stands for: the stored one while the
// placeholder is untouched, the typed one after a change, none when empty.
bool HasPanelPassword(UnicodeStringView epassText, UnicodeStringView stored);
// Whether `entry` opens the panel.
bool CheckPanelPassword(UnicodeStringView entry, UnicodeStringView epassText, UnicodeStringView stored);
// Line 10's field for a save: the stored digest kept, a password older files
// kept in clear or a newly typed one made one-way, none for an empty field.
// False when the one-way form could not be made: nothing is to be saved.
bool PasswordFieldToSave(UnicodeStringView epassText, UnicodeStringView stored, UnicodeString& field);

} // namespace sx::search
