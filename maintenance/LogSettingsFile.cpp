/*
 * Loads, builds, changes and saves the log settings: a head line starting with "0", then one line
 * of four fields for each menu. LoadLogSettings or BuildLogMenusFromMenuList fills a
 * LogSettingsForm, the Apply functions rewrite the text of its menu items, and SaveLogSettings
 * turns the form back into lines. The size choice and the deletion of old logs are also mirrored
 * in the shared log state, which loading updates along with the form.
 */
#include "maintenance/LogSettingsFile.h"

#include "common/DailyLog.h"
#include "common/LockFiles.h"
#include "common/MenuLists.h"
#include "common/TerminalSettings.h"
#include "maintenance/LogView.h"
#include "platform/StringList.h"
#include "settings/KeyedLineFile.h"

namespace sx::maintenance {
namespace {

int WriteLines(const std::vector<UnicodeString>& lines)
{
    KeyedLineFile file(kLogSettingsPath);
    file.Replace(lines);
    return file.Write(SettingsLock::None());
}

} // namespace

// `fields` is overwritten even when the result is false, so callers can reuse one vector but must
// test the result before indexing it.
bool SplitLogMenuLine(UnicodeStringView line, std::vector<UnicodeString>& fields)
{
    fields = plat::SplitCommaText(line);
    return fields.size() == 4;
}

UnicodeString LogMenuLine(const std::vector<UnicodeString>& fields)
{
    return JoinKeyedFields(fields);
}

int LoadLogSettings(LogSettingsForm& form)
{
    plat::TStringList lines;
    int err = 0;
    switch (LoadSettingsLines(kLogSettingsPath, lines, &err)) {
    case SettingsLoad::Missing:
        WriteLogLine(6, u"003", u"631", u"ログ設定ファイル異常",
                     u"リード保存失敗/" + UnicodeString(kLogSettingsPath));
        return -1;
    case SettingsLoad::Unreadable:
        // Empty menus make SaveLogSettings refuse, so a file that could not be read is not
        // replaced by a save of this form.
        form.menus.clear();
        ShowFileError(kLogSettingsPath, err, false);
        return -2;
    case SettingsLoad::Read: break;
    }
    if (lines.CutAtNul()) {
        // A NUL (a torn write on the share) hides the menus after it: a save
        // from what stands before it would drop them.
        form.menus.clear();
        ShowFileError(kLogSettingsPath, kErrDamagedFile, false);
        return -2;
    }
    LogState& st = CurrentLogState();
    form.menus.clear();
    for (const UnicodeString& line : lines.Lines()) {
        const std::vector<UnicodeString> f = plat::SplitCommaText(line);
        // The head has two fields when WriteLogStopHead wrote it and four when SaveLogSettings
        // did. The short form leaves the size choice and automatic deletion of both form and log
        // state as they were.
        if (!f.empty() && f[0] == u"0" && (f.size() == 2 || f.size() == 4)) {
            form.stop = f[1] == u"9";
            if (f.size() == 4) {
                const int choice = plat::LeadingInt(f[2]);
                // A choice outside 0 to 4 falls back to 1, so "7" is loaded as 1.
                form.sizeIndex = choice >= 0 && choice <= 4 ? choice : 1;
                form.autoDelete = f[3] == u"1";
                st.sizeChoice = form.sizeIndex;
                st.deleteOldest = form.autoDelete;
            }
            continue;
        }
        // The check mark is not stored; it is derived from the level, where "0" means unchecked.
        // Lines without exactly four fields are dropped.
        if (f.size() == 4)
            form.menus.push_back({line, f[3] != u"0"});
    }
    return 0;
}

int BuildLogMenusFromMenuList(LogSettingsForm& form, MenuNames* names)
{
    plat::TStringList lines;
    if (LoadSettingsLines(kMenuListPath, lines) != SettingsLoad::Read) {
        WriteLogLine(7, u"001", u"717", u"メニューリストリードエラー", u"不在");
        return -1;
    }
    for (const UnicodeString& line : lines.Lines()) {
        const std::vector<UnicodeString> f = plat::SplitCommaText(line);
        if (f.size() < 8)
            continue;
        // Names are collected from "+" lines too, although those lines give no menu entry below.
        if (names)
            names->SetName(plat::LeadingInt(f[1]), f[2]);
        if (f[0] != u"+")
            form.menus.push_back({LogMenuLine({f[1], f[2], kNewMenuSettings, u"0"}), false});
    }
    form.stop = false;
    return 0;
}

std::vector<UnicodeString> LogSettingsLines(const LogSettingsForm& form)
{
    // A negative index becomes the default 1. With logging not stopped and automatic deletion on,
    // the head is then "0,0,1,1".
    const int size = form.sizeIndex < 0 ? 1 : form.sizeIndex;
    std::vector<UnicodeString> lines{u"0," + UnicodeString(form.stop ? u"9" : u"0") + u"," + plat::IntToStr(size) +
                                     u"," + (form.autoDelete ? u"1" : u"0")};
    std::vector<UnicodeString> f;
    for (const LogMenuItem& item : form.menus) {
        if (!SplitLogMenuLine(item.text, f))
            continue;
        const int menu = plat::LeadingInt(f[0]);
        // A menu numbered 0 must not be written: with its four fields, LoadLogSettings would take
        // it for the head line.
        if (menu >= 1 && menu <= 999)
            lines.push_back(item.text);
    }
    return lines;
}

int SaveLogSettings(const LogSettingsForm& form)
{
    if (form.menus.empty())
        return -1;
    CurrentLogState().deleteOldest = form.autoDelete;
    const int err = WriteLines(LogSettingsLines(form));
    if (err != 0) {
        WriteLogLine(6, u"002", u"631", u"ログ設定ファイル異常", u"保存失敗/" + UnicodeString(kLogSettingsPath));
        ShowFileError(kLogSettingsPath, err, true);
    }
    return err;
}

int WriteLogStopHead(const LogSettingsForm& form, bool on)
{
    // Writes the short head, so size choice and automatic deletion are not in the file after this.
    // The menu texts follow as they stand, without the number check of LogSettingsLines.
    std::vector<UnicodeString> lines{on ? u"0,9" : u"0,0"};
    for (const LogMenuItem& item : form.menus)
        lines.push_back(item.text);
    const int err = WriteLines(lines);
    if (err != 0)
        ShowFileError(kLogSettingsPath, err, true);
    return err;
}

void ApplyLevelToChecked(std::vector<LogMenuItem>& menus, int level)
{
    std::vector<UnicodeString> f;
    for (LogMenuItem& item : menus) {
        if (!item.checked || !SplitLogMenuLine(item.text, f))
            continue;
        f[3] = plat::IntToStr(level);
        item.text = LogMenuLine(f);
    }
}

UnicodeString FlagsText(const std::array<bool, 8>& fields)
{
    // The first field is the leftmost digit: fields 0 and 2 set give "10100000".
    UnicodeString flags = u"00000000";
    for (std::size_t i = 0; i < 8; ++i)
        if (fields[i])
            flags[i] = u'1';
    return flags;
}

void ApplyFieldsToChecked(std::vector<LogMenuItem>& menus, UnicodeStringView flags)
{
    std::vector<UnicodeString> f;
    for (LogMenuItem& item : menus) {
        if (!item.checked || !SplitLogMenuLine(item.text, f))
            continue;
        // Only the third field changes; number, name and level are carried over from the split
        // line.
        f[2] = UnicodeString(flags);
        item.text = LogMenuLine(f);
    }
}

int ApplyLogPreset(std::vector<LogMenuItem>& menus, int tag)
{
    struct Preset {
        const char16_t* flags;
        const char16_t* level;
        bool checked;
    };
    static constexpr Preset presets[] = {{u"11111100", u"1", true}, {u"11111111", u"2", true}, {u"10000000", u"0", false}};
    // An unknown tag is treated as 0, so tag 5 applies the first preset and returns 1.
    const int at = tag >= 0 && tag <= 2 ? tag : 0;
    const Preset& p = presets[at];
    std::vector<UnicodeString> f;
    // Unlike the other Apply functions this one changes checked and unchecked menus alike, and
    // sets the check mark to agree with the preset's level.
    for (LogMenuItem& item : menus) {
        if (!SplitLogMenuLine(item.text, f))
            continue;
        item.text = LogMenuLine({f[0], f[1], p.flags, p.level});
        item.checked = p.checked;
    }
    // The tag for the next call, so that repeated calls cycle through the presets: 0, 1, 2, then 0
    // again.
    return (at + 1) % 3;
}

} // namespace sx::maintenance
