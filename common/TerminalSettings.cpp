#include "common/TerminalSettings.h"
#include "common/GlobalState.h"

#include <cerrno>
#include "platform/Encoding.h"
#include "platform/FileIO.h"

namespace sx {

KeySet Keys(std::initializer_list<int> keys)
{
    KeySet set;
    for (int k : keys)
        if (k >= 0 && k < static_cast<int>(set.size()))
            set.set(static_cast<std::size_t>(k));
    return set;
}

bool LoadSettingsFile(UnicodeStringView systemPath, plat::TStringList& lines)
{
    lines.Clear();
    if (!plat::FileExists(systemPath))
        return false;
    const int err = lines.LoadFromFile(systemPath);
    if (err == 0)
        return true;
    lines.Clear();
    return err != ENOENT;   // ENOENT: removed between the check and the read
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
    if (fields.size() < 2 || fields[0].empty())
        return false;
    key = plat::LeadingInt(fields[0]);
    return true;
}

namespace {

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

int ReadTerminalEnv(const plat::TStringList& lines, TerminalSettings& settings,
                    const TerminalEnvOptions& options)
{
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
        if (options.stopWhenAllSet && seen == wanted)
            break;
    }
    return 0;
}

int ReadTerminalEnv(const TerminalEnvOptions& options)
{
    plat::TStringList lines;
    if (!LoadSettingsFile(kTerminalSettingsPath, lines))
        return -1;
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
