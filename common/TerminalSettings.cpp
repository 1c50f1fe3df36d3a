/*
 * Loads CP932 settings files into lines, splits a line into a numeric key and its fields, and
 * fills the per-PC record from them. The loading and splitting helpers also serve the system
 * settings reader. Unlike that reader, ReadTerminalEnv first resets each key it takes, so a key
 * without a line does not keep an earlier value.
 */
#include "common/TerminalSettings.h"
#include "common/GlobalState.h"

#include <cerrno>
#include "common/LockFiles.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"

namespace sx {

// The range test comes first because bitset::set throws for a position past its end.
KeySet Keys(std::initializer_list<int> keys)
{
    KeySet set;
    for (int k : keys)
        if (k >= 0 && k < static_cast<int>(set.size()))
            set.set(static_cast<std::size_t>(k));
    return set;
}

SettingsLoad LoadSettingsLines(UnicodeStringView systemPath, plat::TStringList& lines, int* err)
{
    // Cleared before the read, so a failed load cannot leave a previous file's lines behind.
    lines.Clear();
    std::string bytes;
    const int rc = plat::ReadWholeFile(systemPath, bytes, plat::kSettingsFileBound);
    if (err)
        *err = rc;
    if (rc == 0) {
        lines = SettingsLinesFromBytes(bytes);
        return SettingsLoad::Read;
    }
    // Only ENOENT counts as missing; any other error code has to reach the caller as a failure to
    // read.
    return rc == ENOENT ? SettingsLoad::Missing : SettingsLoad::Unreadable;
}

SettingsLoad LoadSettingsOrTell(UnicodeStringView systemPath, plat::TStringList& lines)
{
    int err = 0;
    const SettingsLoad load = LoadSettingsLines(systemPath, lines, &err);
    if (load == SettingsLoad::Unreadable)
        ShowFileError(systemPath, err, false);
    return load;
}

bool LoadSettingsFile(UnicodeStringView systemPath, plat::TStringList& lines)
{
    return LoadSettingsOrTell(systemPath, lines) == SettingsLoad::Read;
}

plat::TStringList SettingsLinesFromBytes(std::string_view cp932)
{
    plat::TStringList lines;
    lines.SetText(plat::Cp932ToUtf16(cp932));
    return lines;
}

bool SplitKeyedLine(UnicodeStringView line, int& key, std::vector<UnicodeString>& fields)
{
    fields = plat::SplitCommaText(line);
    // On false the key is left untouched, so callers test the result before using it.
    if (fields.size() < 2 || fields[0].empty())
        return false;
    key = plat::LeadingInt(fields[0]);
    return true;
}

namespace {

// Gives nullptr outside 1..9. The reader dereferences without a test, so a key must be checked
// before it comes here.
int* TerminalValue(TerminalSettings& s, int key)
{
    switch (key) {
    case 1: return &s.terminalNumber;
    case 2: return &s.startMenu;
    case 3: return &s.categoryPage;
    case 4: return &s.touchMode;
    case 5: return &s.loginMode;
    case 6: return &s.clockMode;
    case 7: return &s.imageBackupMode;
    case 8: return &s.backupSet;
    case 9: return &s.spreadsheetKind;
    default: return nullptr;
    }
}

bool Taken(const KeySet& keys, int key)
{
    return key >= 0 && key < static_cast<int>(keys.size()) && keys.test(static_cast<std::size_t>(key));
}

} // namespace

int ReadTerminalEnv(const plat::TStringList& lines, TerminalSettings& settings, const TerminalEnvOptions& options)
{
    // Holds the taken keys within 1..9 only, which keeps nullptr out of the assignments below and
    // lets the comparison with "seen" come true.
    KeySet wanted;
    for (int key = 1; key <= 9; ++key) {
        if (!Taken(options.keys, key))
            continue;
        *TerminalValue(settings, key) = options.unsetValue;
        wanted.set(static_cast<std::size_t>(key));
    }
    KeySet seen;
    std::vector<UnicodeString> fields;
    for (const UnicodeString& line : lines.Lines()) {
        int key = 0;
        if (!SplitKeyedLine(line, key, fields) || !Taken(wanted, key))
            continue;
        *TerminalValue(settings, key) = plat::LeadingInt(fields[1]);
        seen.set(static_cast<std::size_t>(key));
        // With keys 1, 4 and 9 and the lines "1,2", "4,1", "9,0", "1,5", reading ends after the
        // third and the terminal number is 2; without the stop it would be 5. A repeat before that
        // point still overwrites.
        if (options.stopWhenAllSet && seen == wanted)
            break;
    }
    return 0;
}

int ReadTerminalEnv(const TerminalEnvOptions& options)
{
    plat::TStringList lines;
    switch (LoadSettingsOrTell(kTerminalSettingsPath, lines)) {
    case SettingsLoad::Missing: return -1;
    case SettingsLoad::Unreadable: return kSettingsUnreadable;
    case SettingsLoad::Read: break;
    }
    return ReadTerminalEnv(lines, TerminalEnv(), options);
}

TerminalSettings& TerminalEnv()
{
    static TerminalSettings settings;
    static TerminalSettings& registered = RegisteredGlobal(settings);
    return registered;
}

UnicodeString TemplateExtension(const TerminalSettings& settings)
{
    return settings.UsesLibreOffice() ? u".ods" : u".xls";
}

} // namespace sx
