#include "common/RunningMenuRegister.h"

#include <cerrno>

#include <algorithm>
#include <set>

#include "common/GlobalState.h"
#include "common/LockFiles.h"
#include "common/LockOwnership.h"
#include "common/LostShare.h"
#include "common/MenuIdentity.h"
#include "common/SharedFileLock.h"
#include "platform/FileIO.h"
#include "platform/ProcessRecord.h"
#include "platform/StringList.h"

namespace sx {
namespace {

constexpr UnicodeStringView kRegisterLock = u"kidoumenu";

// A line that does not begin with a number belongs to no menu and stays.
bool IsLineOfMenu(const UnicodeString& line, int menu)
{
    size_t i = 0;
    while (i < line.size() && line[i] == u' ')
        ++i;
    if (i < line.size() && (line[i] == u'-' || line[i] == u'+'))
        ++i;
    if (i >= line.size() || line[i] < u'0' || line[i] > u'9')
        return false;
    return plat::LeadingInt(line) == menu;
}

// Steps between the take and the release; a failure is shown and ends the
// update. True when the file was written.
bool UpdateRegister(const UnicodeString& path, int menu, int action, std::vector<UnicodeString>* before = nullptr)
{
    plat::TStringList lines;
    const int rc = lines.LoadFromFile(path);
    if (rc != 0 && rc != ENOENT) {
        // Rewriting a file we could not read would drop the other menus' lines.
        ShowFileError(path, rc, false);
        return false;
    }
    if (rc == ENOENT)
        lines.Clear();
    if (lines.CutAtNul()) {
        // A NUL (a torn write on the share) hides what follows it: a rewrite
        // from the lines before it would drop every other menu's line.
        ShowFileError(path, kErrDamagedFile, false);
        return false;
    }
    if (before)
        for (int i = 0; i < lines.Count(); ++i)
            before->push_back(lines[i]);
    for (int i = lines.Count() - 1; i >= 0; --i)
        if (IsLineOfMenu(lines[i], menu))
            lines.Delete(i);
    if (action == RegisterAdd)
        lines.Add(plat::IntToStr(menu) + u"," + Identity().title);
    if (const int err = lines.SaveToFile(path); err != 0) {
        ShowFileError(path, err, true);
        return false;
    }
    return true;
}

// The register's lines that no program of this PC made, as this program's
// start found them before its own line replaced a line of its menu (another
// PC of the same number running the same program).
std::vector<UnicodeString>& FoundAtRegistering()
{
    static std::vector<UnicodeString> lines;
    static std::vector<UnicodeString>& registered = RegisteredGlobal(lines);
    return registered;
}

std::vector<UnicodeString> LinesOfNoProgramHere(const std::vector<UnicodeString>& lines, const ThisPcTakes& here)
{
    std::vector<UnicodeString> found;
    for (const UnicodeString& line : lines) {
        if (line.empty() || line[0] < u'0' || line[0] > u'9')
            continue;
        const int menu = plat::LeadingInt(line);
        if (!here.liveMenus.count(menu) && !here.endedMenus.count(menu) && !MenuRegisteredByThisProcess(menu) &&
            std::find(found.begin(), found.end(), line) == found.end())
            found.push_back(line);
    }
    return found;
}

} // namespace

UnicodeString RunningMenuRegisterPath(int terminal)
{
    return u"\\SHELVXGYO\\KIDOU41\\kidoumenu" + plat::IntToStr(terminal) + u".txt";
}

int RegisterRunningMenu(int terminal, int menu, int action, const RegisterOptions& options)
{
    if (options.written)
        *options.written = false;
    if (options.readOnlyDriveAnswers && Locking().readOnlyDrive)
        return -1;
    const int owner = options.lockOwner >= 0 ? options.lockOwner : terminal;
    const bool locking = Locking().mode > 0;
    SharedFileLock lock(kRegisterLock, owner, locking);
    if (!lock.Taken())
        return -999;
    const bool own = locking && menu == Identity().menuNumber;
    std::vector<UnicodeString> before;
    const bool adding = own && action == RegisterAdd;
    const bool written = UpdateRegister(RunningMenuRegisterPath(terminal), menu, action, adding ? &before : nullptr);
    lock.Release(); // what follows is this PC's own record
    if (options.written)
        *options.written = written;
    if (adding)
        FoundAtRegistering() = LinesOfNoProgramHere(before, OtherProcessesOfThisPc());
    if (written && own)
        NoteMenuRegistered(menu, action == RegisterAdd);
    return 0;
}

void RemoveEndedProgramsLines(int terminal)
{
    if (Locking().mode < 1 || Locking().readOnlyDrive)
        return;
    const ThisPcTakes here = OtherProcessesOfThisPc();
    if (here.endedMenus.empty())
        return;
    // This PC's ended programs' lines, unless a program running now has the menu again.
    std::set<int> stale;
    for (int menu : here.endedMenus)
        if (!here.liveMenus.count(menu) && !MenuRegisteredByThisProcess(menu))
            stale.insert(menu);
    std::set<int> gone;
    for (int menu : stale)
        if (RegisterRunningMenu(terminal, menu, RegisterRemove) == 0)
            gone.insert(menu);
    SettleEndedProcesses(
        [](UnicodeStringView) { return false; },
        [](const std::set<UnicodeString>&, const std::set<UnicodeString>&) { return std::set<UnicodeString>{}; },
        [&](const std::set<int>& menus) {
            // Each line gone, or now a running program's.
            return std::all_of(menus.begin(), menus.end(), [&](int m) {
                return gone.count(m) || here.liveMenus.count(m) || MenuRegisteredByThisProcess(m);
            });
        },
        false);
}

NumberInUse TerminalNumberInUseElsewhere(int terminal)
{
    NumberInUse found;
    if (Locking().mode < 1 || Locking().readOnlyDrive)
        return found;
    found.record = ThisProcessRecord();
    if (!found.record.kept) {
        // Its own programs' lines and locks would pass for another PC's.
        found.recordNotKept = true;
        return found;
    }
    RemoveEndedProgramsLines(terminal);
    const ThisPcTakes here = OtherProcessesOfThisPc();
    found.menus = FoundAtRegistering();
    plat::TStringList lines;
    std::vector<UnicodeString> now;
    // A register that could not be read is not one without lines.
    if (const int rc = lines.LoadFromFile(RunningMenuRegisterPath(terminal)); rc == 0)
        for (int i = 0; i < lines.Count(); ++i)
            now.push_back(lines[i]);
    else if (rc != ENOENT)
        found.registerError = rc;
    for (const UnicodeString& line : LinesOfNoProgramHere(now, here))
        if (std::find(found.menus.begin(), found.menus.end(), line) == found.menus.end())
            found.menus.push_back(line);
    found.locks = SameNumberLocksInUse(terminal, here);
    return found;
}

namespace {

// Why a place could not hold the record, for the staff: the words of a
// file error, and those of what only a record place meets.
UnicodeString RecordPlaceReason(int err)
{
    switch (err) {
    case ENOTDIR: return u"フォルダーの名前に、フォルダーではないもの（ファイルなど）が置かれています。";
    case EROFS: return u"読み取り専用のため、書き込めません。";
    case plat::kErrDanglingLink: return u"フォルダーの名前に、リンク先の見つからないリンクが置かれています。";
    case plat::kErrLinkAtName: return u"フォルダーの名前にリンクが置かれています。";
    case plat::kErrOtherUsersFolder: return u"別のユーザーのフォルダーです。";
    case plat::kErrOpenToOthers: return u"別のユーザーも書き込めるフォルダーの中にあります。";
    default: return FileErrorReason(err);
    }
}

// A place and why it could not hold the record: its name as the staff
// know it (drive C's folder), and the real folder in the way.
UnicodeString RecordPlaceLine(UnicodeStringView known, bool fallback, int err)
{
    const UnicodeString where = plat::FromUtf8(plat::RecordPlaceInTheWay(kLockRecordFolder, fallback).string());
    const UnicodeString place = known.empty() ? where : UnicodeString(known) + u"（" + where + u"）";
    return u"\n" + place + u"：" + RecordPlaceReason(err);
}

UnicodeString RecordNotKeptMessage(int terminal, const LockRecordPlace& record)
{
    UnicodeString text = u"このPCでは、排他の記録を残すことができません。";
    text += RecordPlaceLine(kLockRecordFolder, false, record.folderError);
    if (record.fallbackError != 0)
        text += RecordPlaceLine({}, true, record.fallbackError);
    return text + u"\nこのPCで異常終了したプログラムの排他は、起動しなおしてもすぐには解除されず、"
                  u"しばらくたってからの起動で解除されます。"
                  u"\n端末番号" + plat::IntToStr(terminal) +
           u"の排他や起動中のメニューが、このPCのものか、同じ番号の別のPCのものかも区別できません。"
           u"\nC:\\SX41LENV に書き込めるようにして下さい。";
}

} // namespace

UnicodeString NumberInUseMessage(int terminal, const NumberInUse& found)
{
    if (found.recordNotKept)
        return RecordNotKeptMessage(terminal, found.record);
    const UnicodeString number = plat::IntToStr(terminal);
    UnicodeString text;
    if (found.registerError != 0) {
        const UnicodeString what = u"ファイル \"" + RunningMenuRegisterPath(terminal) + u"\" を開けません。\n端末番号" +
                                   number + u"が別のPCでも使われているかどうかを確かめられません。";
        text = ShareUnreachable(found.registerError) ? LostShareText(what, found.registerError)
                                                     : what + u"\n" + FileErrorReason(found.registerError);
        if (found.menus.empty() && found.locks.empty())
            return text;
        text += u"\n";
    }
    if (found.OtherPcAtWork())
        text += u"端末番号" + number + u"は、別のPCでも使われています。";
    else
        text += u"端末番号" + number + u"の起動中のメニューに、このPCで起動していないものがあります。";
    for (const UnicodeString& menu : found.menus)
        text += u"\n起動中のメニュー：" + menu;
    for (const UnicodeString& lock : found.locks)
        text += u"\n使用中の排他：" + lock;
    if (found.OtherPcAtWork())
        return text + u"\n同じ番号のPCどうしでは、互いの貸出・返却を待ち合わせて記録できないことがあります。"
                      u"\nPCごとに別の端末番号を、ランチャーの端末設定で設定して下さい。";
    return text + u"\n同じ端末番号の別のPCで起動しているか、異常終了したプログラムの記録が残っているかの"
                  u"どちらかですが、このPCからは区別できません。"
                  u"\n別のPCで起動している場合は、PCごとに別の端末番号を、ランチャーの端末設定で設定して下さい。"
                  u"\n記録が残っているだけの場合は、メイン端末の「起動端末管理」で、そのメニューを選んで"
                  u"＜起動情報削除＞の後＜更新＞をクリックして消して下さい。";
}

} // namespace sx
