#pragma once
// The per-PC terminal settings (C:\SX41LENV\wtanmatu.txt), and the keyed
// line-file rule that every settings reader of the suite follows.
#include <bitset>
#include <initializer_list>
#include <string_view>
#include <vector>
#include "platform/StringList.h"
#include "platform/UnicodeString.h"

namespace sx {

// ---- keyed line files -------------------------------------------------------

// The keys a reader takes; a reader's variant in another program takes fewer.
using KeySet = std::bitset<32>;
KeySet Keys(std::initializer_list<int> keys); // keys outside 0..31 are dropped

enum class SettingsLoad { Read, Missing, Unreadable };
// Loads a settings file whole (CP932) and closes it, quietly. Missing only
// when the name does not exist at all; any other failure (no rights, a FIFO,
// a dangling link, a folder, an I/O error, too large) is Unreadable, with
// `err` its errno. `lines` stay empty unless Read.
SettingsLoad LoadSettingsLines(UnicodeStringView systemPath, plat::TStringList& lines, int* err = nullptr);
// LoadSettingsLines, with the platform's file error (reading) shown for an
// Unreadable file.
SettingsLoad LoadSettingsOrTell(UnicodeStringView systemPath, plat::TStringList& lines);
// The same as a yes or no: true when read. False when missing, or when the
// file cannot be read (its file error shown); a caller that acts on a missing
// file asks LoadSettingsOrTell instead.
bool LoadSettingsFile(UnicodeStringView systemPath, plat::TStringList& lines);
// A reader's result for a settings file that exists but could not be read
// (its file error shown, the lost share in its own words): it is not missing,
// so no hand-over, default, create or "not found" follows it, and what the
// reader fills is left as it was.
inline constexpr int kSettingsUnreadable = -9;
// The lines of a settings file held as CP932 bytes (CR LF or LF).
plat::TStringList SettingsLinesFromBytes(std::string_view cp932);

// Splits one line by the comma-text rule. False for a line the readers skip:
// fewer than two fields, or an empty field 0. `key` is the leading integer of field 0.
bool SplitKeyedLine(UnicodeStringView line, int& key, std::vector<UnicodeString>& fields);

// ---- terminal settings ------------------------------------------------------

inline constexpr const char16_t* kTerminalSettingsPath = u"C:\\SX41LENV\\wtanmatu.txt";

// Values as read (leading integers, not bounded). Only keys 1, 4, 5 and 9 are
// read by the desk's member; the others belong to the launch menus and backup.
struct TerminalSettings {
    int terminalNumber = 0;  // 1: 0 main terminal, 1..9 sub-terminals
    int startMenu = 0;       // 2: 0 category menu, 1 easy launch menu, 2 search-terminal menu
    int categoryPage = 0;    // 3: first page of the category menu
    int touchMode = 0;       // 4
    int loginMode = 0;       // 5: cleared for the run when the system settings or a login file say so
    int clockMode = 0;       // 6
    int imageBackupMode = 0; // 7
    int backupSet = 0;       // 8: 1..5, anything else none
    int spreadsheetKind = 0; // 9: 0 Excel, 1 LibreOffice

    bool TouchOn() const { return touchMode == 1; }
    bool LoginOn() const { return loginMode == 1; }
    bool UsesLibreOffice() const { return spreadsheetKind == 1; }
};

struct TerminalEnvOptions {
    KeySet keys = Keys({1, 4, 5, 9});
    // What a taken key holds until a line gives it: 0, or -1 in the user register.
    int unsetValue = 0;
    // The user register stops at the first line after which every taken key is set,
    // so there the first line of a key wins.
    bool stopWhenAllSet = false;

    static TerminalEnvOptions Desk() { return {}; }
    static TerminalEnvOptions UserRegister() { return {Keys({1, 4, 9}), -1, true}; }
    // The cataloguing program and the kiosk: terminal number and touch switch only.
    static TerminalEnvOptions Cataloguing() { return {Keys({1, 4}), 0, false}; }
};

// 0 when the file was read (whatever it holds), -1 when it is missing,
// kSettingsUnreadable when it cannot be read; then TerminalEnv() is left as it was.
int ReadTerminalEnv(const TerminalEnvOptions& options = {});
// The same on lines already loaded; always 0.
int ReadTerminalEnv(const plat::TStringList& lines, TerminalSettings& settings, const TerminalEnvOptions& options = {});

TerminalSettings& TerminalEnv();

// The print templates' ending for this PC: ".ods" for LibreOffice, else ".xls".
UnicodeString TemplateExtension(const TerminalSettings& settings);

} // namespace sx
