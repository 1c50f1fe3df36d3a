/*
 * Explains event codes to the viewer and edits the files those explanations come from.
 * LoadLogCodeList must fill the list before ExplainLogCode can find anything in it. For editing,
 * AppendCodeFile reads a group file into the caller's list, the line operations change it there,
 * and SaveCodeFile writes it back whole.
 */
#include "maintenance/LogCodes.h"

#include <cerrno>

#include "common/LockFiles.h"
#include "common/TerminalSettings.h"
#include "platform/FileIO.h"
#include "settings/KeyedLineFile.h"

namespace sx::maintenance {

int LoadLogCodeList(plat::TStringList& list, int* err)
{
    list.Clear();
    plat::TStringList lines;
    const SettingsLoad load = LoadSettingsLines(kLogCodeListPath, lines, err);
    if (load == SettingsLoad::Missing)
        return -1;
    if (load != SettingsLoad::Read)
        return -3;
    list.Assign(lines);
    return list.Count() > 9 ? 0 : -2;
}

// With an empty list codeText stays as it was; otherwise it is set even when no line matches.
// Codes are compared as numbers, and the first match wins.
void ExplainLogCode(const plat::TStringList& list, int code, UnicodeString& codeText, UnicodeString& explanation)
{
    if (list.Count() == 0) {
        explanation = kNoCodeData;
        return;
    }
    codeText = plat::IntToStr(code);
    for (const UnicodeString& line : list.Lines()) {
        if (line.empty())
            continue;
        const std::vector<UnicodeString> f = plat::SplitCommaText(line);
        if (f.size() >= 2 && plat::LeadingInt(f[0]) == code) {
            explanation = f[1];
            return;
        }
    }
    explanation = kCodeNotFound;
}

UnicodeString CodeFilePath(UnicodeStringView name)
{
    return UnicodeString(kLogCodeFolder) + u"\\" + UnicodeString(name);
}

std::vector<UnicodeString> ListCodeFiles()
{
    if (!plat::DirectoryExists(kLogCodeFolder))
        plat::CreateDir(kLogCodeFolder);
    std::vector<UnicodeString> names;
    for (int n = 101; n <= 901; n += 100) {
        const UnicodeString name = u"logcode_" + plat::IntToStr(n) + u".txt";
        if (plat::FileExists(CodeFilePath(name)))
            names.push_back(name);
    }
    return names;
}

int AppendCodeFile(plat::TStringList& list, UnicodeStringView path)
{
    plat::TStringList lines;
    int err = 0;
    const SettingsLoad load = LoadSettingsLines(path, lines, &err);
    if (load == SettingsLoad::Missing)
        return 0;
    // Not read is not missing: the editor must not save its list over it.
    if (load != SettingsLoad::Read) {
        ShowFileError(path, err, false);
        // Zero means appended or missing, so a failed read without an errno comes back as EIO.
        return err != 0 ? err : EIO;
    }
    if (lines.CutAtNul()) {
        ShowFileError(path, kErrDamagedFile, false);
        return kErrDamagedFile;
    }
    list.BeginUpdate();
    for (const UnicodeString& line : lines.Lines())
        list.Add(line);
    list.EndUpdate();
    return 0;
}

UnicodeString CodeLine(UnicodeStringView codeEdit, UnicodeStringView explanation)
{
    // Adding 1000 keeps the leading zeros: 42 becomes 1042 and gives "042", while 1234 becomes
    // 2234 and gives "234". A sum of one digit gives an empty code.
    const UnicodeString number = plat::IntToStr(plat::LeadingInt(codeEdit) + 1000);
    const UnicodeString code = number.size() > 1 ? number.substr(1, 3) : UnicodeString();
    return JoinKeyedFields({code, UnicodeString(explanation)});
}

bool ReplaceCodeLine(plat::TStringList& list, int index, UnicodeStringView line)
{
    if (index < 0 || index >= list.Count())
        return false;
    // The new text may sort to another place, so `index` need not point to it afterwards.
    list.Delete(index);
    list.Add(line);
    return true;
}

void RemoveDuplicateCodeLines(plat::TStringList& list)
{
    // Going from the end keeps the indexes still to be visited valid after a deletion. Only
    // neighbours are compared, so equal lines must stand together, as they do in a sorted list.
    for (int i = list.Count() - 1; i >= 1; --i)
        if (list[i] == list[i - 1])
            list.Delete(i);
}

int SaveCodeFile(UnicodeStringView path, const plat::TStringList& list)
{
    KeyedLineFile file(path);
    file.Replace(list.Lines());
    const int err = file.Write(SettingsLock::None());
    if (err != 0)
        ShowFileError(path, err, true);
    return err;
}

} // namespace sx::maintenance
