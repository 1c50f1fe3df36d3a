#include "search/MenuDesign.h"

#include "common/PasswordDigest.h"
#include "common/TerminalSettings.h"
#include "platform/FileIO.h"
#include "settings/KeyedLineFile.h"

namespace sx::search {

UnicodeString EncodeFontName(UnicodeStringView name)
{
    return plat::ReplaceAll(name, u" ", u"+");
}

UnicodeString DecodeFontName(UnicodeStringView name)
{
    return plat::ReplaceAll(name, u"+", u" ");
}

namespace {

// The count includes the key itself. The parser indexes fields by key without further checks for
// keys 1 to 8, so this guards those reads; keys from 9 on pass with any count and check for
// themselves.
bool FieldCountFits(int key, std::size_t count)
{
    if (key < 4)
        return count == 2;
    if (key <= 8)
        return count == 5;
    return true;
}

} // namespace

MenuDesign ParseMenuDesign(const plat::TStringList& lines)
{
    MenuDesign design;
    for (const UnicodeString& line : lines.Lines()) {
        if (line.empty())
            continue;
        const std::vector<UnicodeString> fields = plat::SplitCommaText(line);
        if (fields.empty())
            continue;
        const int key = plat::LeadingInt(fields[0]);
        if (!FieldCountFits(key, fields.size()))
            continue;
        switch (key) {
        case 1:
            design.picture = fields[1];
            break;
        case 2:
            design.background = plat::LeadingInt(fields[1]);
            break;
        case 3:
            design.highlight = plat::LeadingInt(fields[1]);
            break;
        case 4: case 5: case 6: case 7: case 8: {
            TextDesign text;
            text.mode = fields[1] == u"1" ? 1 : 0;
            text.fontName = DecodeFontName(fields[2]);
            text.colorField = fields[3];
            text.sizeField = fields[4];
            // Built from the undecoded name: a "+" turned back into a blank would split the field
            // when the line is written again.
            text.panelField = fields[2] + u"," + fields[3] + u"," + fields[4];
            // Three empty fields joined by two commas, meaning that nothing was set.
            if (text.panelField == u",,")
                text.panelField.clear();
            design.texts[static_cast<std::size_t>(key - 4)] = text;
            break;
        }
        case 9:
            // A short line is allowed: buttons without a flag stay usable, and only an exact "0"
            // turns one off.
            for (std::size_t n = 1; n <= kMenuButtons; ++n)
                if (n < fields.size() && fields[n] == u"0")
                    design.buttonOff[n - 1] = true;
            break;
        case 10:
            if (fields.size() >= 2)
                design.password = fields[1];
            break;
        default:
            break;
        }
    }
    return design;
}

// The design is replaced only after a successful read, so on -1 or -2 the caller's values stand.
int LoadMenuDesign(MenuDesign& design)
{
    if (!plat::DirectoryExists(kMenuDesignFolder)) {
        plat::ForceDirectories(kMenuDesignFolder);
        return -1;
    }
    plat::TStringList lines;
    switch (LoadSettingsLines(kMenuScreenSettingsPath, lines)) {
    case SettingsLoad::Missing:
        return -1;
    case SettingsLoad::Unreadable:
        return -2;
    case SettingsLoad::Read:
        break;
    }
    design = ParseMenuDesign(lines);
    return 0;
}

std::vector<UnicodeString> MenuDesignLines(const MenuDesignSave& save)
{
    std::vector<UnicodeString> lines;
    // A path with a blank or comma is quoted, so it reads back as one field.
    lines.push_back(JoinKeyedFields({u"1", save.picture}));
    lines.push_back(u"2," + plat::IntToStr(save.background));
    lines.push_back(u"3," + plat::IntToStr(save.highlight));
    for (int i = 0; i < kDesignTexts; ++i) {
        const auto n = static_cast<std::size_t>(i);
        // The two commas keep an unset text at five fields, as in "4,0,,,"; with fewer,
        // FieldCountFits would drop the line and its mode with it.
        const UnicodeString font = save.fontFields[n].empty() ? UnicodeString(u",,") : save.fontFields[n];
        lines.push_back(plat::IntToStr(i + 4) + u"," + plat::IntToStr(save.modes[n] == 1 ? 1 : 0) + u"," + font);
    }
    // The flags say "usable", the reverse of buttonOff: "9,1,0,1,1,1,1" reads back as buttonOff[1]
    // set.
    UnicodeString flags = u"9";
    for (bool on : save.buttons)
        flags += on ? u",1" : u",0";
    lines.push_back(flags);
    if (!save.passwordField.empty())
        lines.push_back(u"10," + save.passwordField);
    return lines;
}

int SaveMenuDesign(const MenuDesignSave& save)
{
    plat::TStringList list;
    for (const UnicodeString& line : MenuDesignLines(save))
        list.Add(line);
    // The result is not looked at here; if the folder is still missing, the save below fails and
    // reports it.
    plat::ForceDirectories(kMenuDesignFolder);
    return list.SaveToFile(kMenuScreenSettingsPath) == 0 ? 0 : -1;
}

bool HasPanelPassword(UnicodeStringView epassText, UnicodeStringView stored)
{
    if (epassText == kPasswordPlaceholder)
        return !stored.empty();
    return !epassText.empty();
}

// An untouched placeholder checks the entry against the stored form, a changed field against the
// typed text itself, which is made one-way only on saving. The tests for emptiness come first, so
// an empty entry can't match a password that isn't set.
bool CheckPanelPassword(UnicodeStringView entry, UnicodeStringView epassText, UnicodeStringView stored)
{
    if (epassText == kPasswordPlaceholder)
        return !stored.empty() && CheckStoredPassword(entry, stored);
    return !epassText.empty() && PasswordsEqual(entry, epassText);
}

// True with an empty field means "no password" and is a valid save; only false means failure, so
// callers must look at the result and not at the field.
bool PasswordFieldToSave(UnicodeStringView epassText, UnicodeStringView stored, UnicodeString& field)
{
    field.clear();
    if (epassText == kPasswordPlaceholder) {
        if (stored.empty())
            return true;
        // A digest is kept as it is: making a digest of it again would lock out the real password.
        if (IsPasswordDigest(stored)) {
            field = UnicodeString(stored);
            return true;
        }
        field = MakePasswordDigest(stored);
        return !field.empty();
    }
    if (epassText.empty())
        return true;
    field = MakePasswordDigest(epassText);
    return !field.empty();
}

} // namespace sx::search
