/*
 * Copies fixed sets of data folders into a place the user chose and reports the result in the log
 * and in a message. RunBackup leads: it refuses a place inside a source, writes the list file,
 * copies the folders of the table SourcesOf picks, and words the closing message from the
 * collected codes. A refusal or a failed list file ends the run before any folder is copied, while
 * a failed folder does not stop the ones after it.
 */
#include "maintenance/InitBackup.h"

#include <filesystem>

#include "common/DailyLog.h"
#include "common/LockFiles.h"
#include "common/UiHooks.h"
#include "maintenance/InitStartUp.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "platform/PathWithin.h"
#include "platform/Paths.h"

namespace sx {
namespace {

// One folder to copy: source is a path below the data root, target the name it gets under the
// chosen folder. The other fields are passed to WriteLogLine, with the copy's result code appended
// to detail.
struct BackupSource {
    const char16_t* source;
    const char16_t* target;
    int level;
    const char16_t* place;
    const char16_t* code;
    const char16_t* message;
    const char16_t* detail; // before " /" and the code... as the log has it
};

constexpr const char16_t* kImageMessage = u"イメージバックアップ実行";
constexpr const char16_t* kDataMessage = u"データバックアップ実行";

// The tables are static, so the returned reference stays valid until the program ends. Table order
// is the order of copying, of the log lines and of the folders in the outcome.
const std::vector<BackupSource>& SourcesOf(BackupKind kind)
{
    static const std::vector<BackupSource> image{
        {u"\\SHELVXDAT", u"SHELVXDAT", 2, u"108", u"301", kImageMessage, u"SHELVXDAT /"},
        {u"\\SHELVXGYO", u"SHELVXGYO", 2, u"109", u"301", kImageMessage, u"SHELVXGYO /"},
    };
    static const std::vector<BackupSource> catalogue{
        {u"\\SHELVXDAT\\ZBDATA41", u"ZBDATA41", 0, u"202", u"042", kDataMessage, u"ZBDATA41 /"},
        {u"\\SHELVXDAT\\ZLDATA41", u"ZLDATA41", 0, u"203", u"042", kDataMessage, u"ZLDATA41 /"},
        {u"\\SHELVXDAT\\WZFLAG41", u"WZFLAG41", 0, u"204", u"042", kDataMessage, u"ZFLAG41 /"},
    };
    // The year folders the lending reset clears lie in the last two.
    static const std::vector<BackupSource> lending{
        {u"\\SHELVXGYO\\KASIDASI", u"KASIDASI", 2, u"301", u"301", kImageMessage, u"KASIDASI /"},
        {u"\\SHELVXGYO\\KASITOUKEI", u"KASITOUKEI", 2, u"302", u"301", kImageMessage, u"KASITOUKEI /"},
        {u"\\SHELVXGYO\\KASITOUKEI41", u"KASITOUKEI41", 2, u"313", u"301", kImageMessage, u"KASITOUKEI41 /"},
        {u"\\SHELVXGYO\\KASIKOZIN41", u"KASIKOZIN41", 2, u"314", u"301", kImageMessage, u"KASIKOZIN41 /"},
    };
    switch (kind) {
    case BackupKind::Image:
        return image;
    case BackupKind::Catalogue:
        return catalogue;
    case BackupKind::Lending:
        break;
    }
    return lending;
}

// Image and Lending both give 9, so their list files carry the same second line.
int ListKindOf(BackupKind kind)
{
    return kind == BackupKind::Catalogue ? 0 : 9;
}

// Whether the chosen place, or a folder a source would be copied into, is or
// lies inside one of the folders to copy (links followed: it is where the
// files would land that counts). The data root itself chosen so makes each
// source its own target.
bool TargetInsideASource(BackupKind kind, UnicodeStringView folder)
{
    std::vector<std::filesystem::path> targets;
    std::error_code ec;
    // weakly_canonical also accepts a path whose last parts do not exist yet, as is usual for a
    // first backup.
    targets.push_back(std::filesystem::weakly_canonical(plat::ResolvePath(folder), ec));
    for (const BackupSource& s : SourcesOf(kind)) {
        std::error_code tec;
        targets.push_back(std::filesystem::weakly_canonical(plat::ResolvePath(UnicodeString(folder) + s.target), tec));
    }
    for (const BackupSource& s : SourcesOf(kind)) {
        std::error_code sec;
        // canonical needs an existing path; a source that is not there fails and is skipped, as
        // nothing can lie inside it.
        const std::filesystem::path source = std::filesystem::canonical(plat::ResolvePath(s.source), sec);
        if (sec || source.empty())
            continue;
        // Each target is held against each source, not just its own: in an image backup a place
        // inside SHELVXGYO is refused for the copy of SHELVXDAT as well.
        for (const std::filesystem::path& target : targets)
            if (!target.empty() && plat::IsWithin(target, source))
                return true;
    }
    return false;
}

} // namespace

UnicodeString BackupKindName(int kind)
{
    if (kind == 0)
        return u"書誌データ";
    if (kind == 9)
        return u"貸出統計";
    return UnicodeString();
}

// For kind 0 the second line reads 0,書誌データのバックアップ. The text is built in UTF-16 and converted once,
// just before the write.
int WriteBackupList(int kind, UnicodeStringView fileName)
{
    const UnicodeString text = InitEnv().slashDateText + u"\r\n" + plat::IntToStr(kind) + u"," + BackupKindName(kind) +
                               u"のバックアップ\r\n";
    return plat::WriteWholeFile(fileName, plat::Utf16ToCp932(text));
}

void ShowBackupNotices(BackupKind kind)
{
    if (kind == BackupKind::Image)
        ShowMessage(u"初めての場所へのバックアップには時間がかかる場合があります。\n"
                    u"また、運用状態により、多くのデータ空き容量は必要となります。\n"
                    u"このバックアップでは、空き容量を検査しません。\n"
                    u"バックアップメディアの空き残量には注意して下さい。");
    ShowMessage(u"バックアップを保存するフォルダーを指定して下さい。\n保存リストファイルの名前は変更してはいけません。");
}

BackupOutcome RunBackup(BackupKind kind, UnicodeStringView listFile)
{
    BackupOutcome outcome;
    UnicodeString folder = plat::ExtractFilePath(listFile);
    // Target names are appended to folder without a separator, so the fallback for a bare file
    // name has to bring its own backslash.
    if (folder.empty())
        folder = plat::GetCurrentDir() + u"\\";
    // Tested ahead of the list file, which is the first thing written to the chosen place.
    if (TargetInsideASource(kind, folder)) {
        outcome.refused = true;
        ShowMessageBox(u"バックアップ先が、バックアップするフォルダーの中にあります。\n別の場所を指定して下さい。", u"",
                       plat::MB_OK | plat::MB_ICONSTOP);
        return outcome;
    }
    outcome.listError = WriteBackupList(ListKindOf(kind), listFile);
    if (outcome.listError != 0) {
        ShowFileError(listFile, outcome.listError, true);
        return outcome;
    }
    plat::CopyTreeOptions options;
    // A repeated backup into the same place thus copies only what is missing or out of date there.
    options.onlyMissingOrOlder = true;
    options.skipEmptyFolders = true;
    options.skipHidden = true;
    options.carryOnPastErrors = true;
    int kept = 0; // files copied or up to date in the target
    for (const BackupSource& s : SourcesOf(kind)) {
        BackupFolderResult result{s.source, folder + s.target, 0};
        plat::CopyTreeReport report;
        result.code = plat::CopyTree(s.source, result.target, options, &report);
        // Counted even when the code is not 0, because a folder that failed in part may still have
        // copied files.
        kept += report.copied + report.upToDate;
        WriteLogLine(s.level, s.place, s.code, s.message, UnicodeString(s.detail) + plat::IntToStr(result.code));
        outcome.folders.push_back(std::move(result));
    }
    // Judged by the codes alone: folders that held nothing to copy but gave no error still count
    // as complete.
    if (outcome.Complete()) {
        ShowMessage(u"バックアップが完了しました。");
        return outcome;
    }
    // Nothing backed up at all is not told as a few folders missing.
    UnicodeString text = kept == 0 ? u"バックアップできませんでした。" : u"バックアップできなかったフォルダーがあります。";
    for (const BackupFolderResult& f : outcome.folders)
        if (f.code != 0)
            text += u"\n" + f.source + u"  err=" + plat::IntToStr(f.code);
    ShowMessageBox(text, u"", plat::MB_OK | plat::MB_ICONWARNING);
    return outcome;
}

} // namespace sx
