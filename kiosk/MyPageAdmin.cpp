/*
 * Creates, resets and deletes pupils' My Page files, singly or for a list of user numbers. A page
 * is found through the account name that the pupil's user file keeps on its "81" line, so that
 * line has to outlive the page during a deletion. The bulk runs pass user numbers one by one
 * through the single-page functions and sort their return codes into counters, which the text
 * functions turn into the closing message. Resetting a password and deleting records change lines
 * in memory and leave the saving to the caller.
 */
#include "kiosk/MyPageAdmin.h"

#include <algorithm>
#include <cerrno>

#include "common/LockFiles.h"
#include "common/UiHooks.h"
#include "kiosk/MyPageFiles.h"
#include "platform/FileIO.h"
#include "platform/StringList.h"
#include "users/UserFiles.h"

namespace sx::kiosk {
namespace {

// The number check comes first, so the first character is read from an id that has already passed
// it.
bool IsPupilNumber(UnicodeStringView id)
{
    return users::IsUserNumber(id) && id[0] == u'1';
}

} // namespace

// Returns 0 on success, -1 for a bad id or unknown mode, -2 when no page path can be formed, -3
// when no account line can be built, -7 when the page is still there after deletion, -8 when it
// could not be looked at or read, and -9 when there is none. For the reset and record modes, 0
// means that the edited lines are ready: the page is unchanged until the caller writes them to
// path. Deletion leaves path untouched.
int AdministerMyPage(int mode, UnicodeStringView id, UnicodeStringView account, std::vector<UnicodeString>& lines,
                     UnicodeString& path)
{
    if (!users::IsUserNumber(id))
        return -1;
    if (account.empty())
        return -2;
    const UnicodeString file = MyPageFilePath(account, id);
    if (file.empty())
        return -2;
    lines.clear();
    // Only a page the share says is not there is "not found"; one that could
    // not be looked at or read is told by its error and left as it is.
    if (const int err = plat::LookAtFile(file); err == ENOENT) {
        ShowMessage(kMyPageNotFound);
        return -9;
    } else if (err != 0) {
        ShowFileError(file, err, false);
        return -8;
    }
    if (mode == kDeletePage) {
        plat::DeleteFile(file);
        // A second look decides the outcome, so the page counts as deleted when it is really gone,
        // whatever the delete call reported.
        return plat::LookAtFile(file) == ENOENT ? 0 : -7;
    }
    if (int err = 0; ReadMyPageFile(file, lines, &err) != 0) {
        ShowFileError(file, err, false);
        return -8;
    }
    path = file;
    if (mode == kResetPassword) {
        // Built by the same call as in CreateMyPage, so a reset page gets the account line a new
        // one starts with.
        const UnicodeString accountLine = MyPageAccountLine(id, account, account);
        if (accountLine.empty())
            return -3;
        const auto it = std::find_if(lines.begin(), lines.end(), [](const UnicodeString& line) {
            const std::vector<UnicodeString> f = plat::SplitCommaText(line);
            return f.size() >= 2 && f[0] == u"1";
        });
        // Without an account line, the new one goes in second place, behind the opening line, as
        // in a new page. With five lines the position is 1; with none it is 0, which keeps the
        // iterator in range.
        if (it != lines.end())
            *it = accountLine;
        else
            lines.insert(lines.begin() + std::min<std::ptrdiff_t>(1, static_cast<std::ptrdiff_t>(lines.size())),
                         accountLine);
        return 0;
    }
    if (mode == kDeleteRecords) {
        // The whole first field is compared, so a line keyed "91" would stay.
        std::erase_if(lines, [](const UnicodeString& line) {
            const std::vector<UnicodeString> f = plat::SplitCommaText(line);
            return !f.empty() && f[0] == u"9";
        });
        return 0;
    }
    return -1;
}

// Takes the first "7" line as the name and the first "81" line as the account, and stops reading
// once it has both. A missing name still gives 0, whereas a missing account gives -4 and clears
// the name. The file path is filled in for 0, -4 and -5; with -5 the read error goes with it.
int ReadMyPageOwner(UnicodeStringView id, MyPageOwner& owner)
{
    owner = {};
    if (!users::IsUserNumber(id))
        return -1;
    if (id[0] != u'1')
        return -2;
    const UnicodeString path = users::UserFilePath(1, id);
    plat::TStringList lines;
    if (const int err = users::LoadUserFileLines(path, lines); err == ENOENT) {
        return -3;
    } else if (err != 0) {
        owner.userFilePath = path;
        owner.readError = err;
        return -5;
    }
    owner.userFilePath = path;
    bool name = false, account = false;
    for (const UnicodeString& line : lines.Lines()) {
        const std::vector<UnicodeString> f = plat::SplitCommaText(line);
        if (f.size() < 2)
            continue;
        if (f[0] == u"7" && !name) {
            owner.name = f[1];
            name = true;
        } else if (f[0] == u"81" && !account) {
            owner.account = f[1];
            account = true;
        }
        if (name && account)
            break;
    }
    if (!account) {
        owner.name.clear();
        return -4;
    }
    return 0;
}

int LookUpMyPageOwner(UnicodeStringView id, MyPageOwner& owner)
{
    const int result = ReadMyPageOwner(id, owner);
    switch (result) {
    case -1: ShowMessage(kMyPageBadIdForm); break;
    case -2: ShowMessage(kMyPagePupilsOnly); break;
    case -3: ShowMessage(kMyPageNoUserFile); break;
    case -4: ShowMessage(kMyPageNoAccountLine); break;
    case -5: ShowFileError(owner.userFilePath, owner.readError, false); break;
    default: break;
    }
    return result;
}

// Returns 0 when made, -1 for an id that is no pupil's, -2 without a usable path, -3 without an
// account line, -4 when the page already exists, and -5 when a look, the folder or the write
// failed. Shows no box, so a bulk run is not interrupted.
int CreateMyPage(UnicodeStringView id, UnicodeStringView account)
{
    if (!IsPupilNumber(id))
        return -1;
    const UnicodeString path = MyPageFilePath(account, id);
    if (path.empty())
        return -2;
    if (const int err = plat::LookAtFile(path); err != ENOENT)
        return err == 0 ? -4 : -5;
    // Built before the folder is made, so a refused account leaves no empty folder behind.
    const UnicodeString accountLine = MyPageAccountLine(id, account, account);
    if (accountLine.empty())
        return -3;
    if (plat::ForceDirectories(MyPageBucketFolder(account)) != 0)
        return -5;
    // Made whole under its name only while the name is free: a page another
    // PC made meanwhile (and its pupil may be using) stays.
    switch (plat::CreateExclusive(path, EncodeMyPageLines({u"0,0", accountLine}))) {
    case 0: return 0;
    case EEXIST: return -4;
    default: return -5;
    }
}

BulkCreation CreateYearMyPages(const std::vector<UnicodeString>& names)
{
    BulkCreation run;
    for (const UnicodeString& id : names) {
        MyPageOwner owner;
        // A break goes on to create the page, while continue moves to the next id. Results -1, -2
        // and -3 (bad number, not a pupil, no user file) are skipped uncounted, so the counters
        // can add up to less than the list.
        switch (ReadMyPageOwner(id, owner)) {
        case 0: break;
        case -4: ++run.noAccount; continue;
        case -5: ++run.failed; continue;
        default: continue;
        }
        switch (CreateMyPage(id, owner.account)) {
        case 0: ++run.created; break;
        case -4: ++run.existing; break;
        default: ++run.failed; break;
        }
    }
    return run;
}

// With 3 created, 2 existing and 1 without an account, the text has those three sentences; the
// failure sentence is added when its count is above zero.
UnicodeString BulkCreationText(const BulkCreation& run)
{
    UnicodeString text = plat::IntToStr(run.created) + u" 件作成しました。" + plat::IntToStr(run.existing) +
                         u" 件は作成済みでした。" + plat::IntToStr(run.noAccount) + u" 件はアカウントがありません。";
    if (run.failed > 0)
        text += plat::IntToStr(run.failed) + u" 件は作成できませんでした！";
    return text;
}

// Returns 0 when the line was removed, -1 for a bad number or missing user file, -2 when there was
// no "81" line to drop, and -3 for other failures.
int RemoveMyPageAccountLine(UnicodeStringView userNumber)
{
    if (!users::IsUserNumber(userNumber))
        return -1;
    if (const int err = plat::LookAtFile(users::UserFilePath(1, userNumber)); err != 0)
        return err == ENOENT ? -1 : -3;
    // No new lines are passed, just the key to drop, so the merge is used purely to remove the
    // "81" line.
    switch (users::WriteUserFile(1, userNumber, {}, Locking().mode == 3, users::UserFileWrite::Merge, {81})) {
    case users::kUserFileWritten: return 0;
    case users::kUserFileNoDroppedKey: return -2;
    default: return -3;
    }
}

std::vector<UnicodeString> ListYearUserFiles(UnicodeStringView folder)
{
    std::vector<UnicodeString> names;
    if (!users::IsUserFolderName(folder) || folder[0] != u'S')
        return names;
    if (plat::ListDirectory(UnicodeString(users::kUserRoot) + u"\\" + UnicodeString(folder), names,
                            plat::EntryKind::Files) != 0)
        return {};
    // The ".sxi" test matches anywhere in the name, not just at its end.
    std::erase_if(names, [](const UnicodeString& name) {
        return (!name.empty() && name[0] == u'.') || name.find(u".sxi") != UnicodeString::npos;
    });
    return names;
}

// Works from the last ticked name to the first, so removed comes out in reverse: ticking A, B, C
// lists C, B, A if all succeed. Ids that are not pupil numbers and missing user files are passed
// over uncounted.
BulkDeletion DeleteYearMyPages(const std::vector<UnicodeString>& tickedNames)
{
    BulkDeletion run;
    for (auto it = tickedNames.rbegin(); it != tickedNames.rend(); ++it) {
        const UnicodeString& id = *it;
        if (!IsPupilNumber(id))
            continue;
        const UnicodeString path = users::UserFilePath(1, id);
        plat::TStringList lines;
        if (const int err = users::LoadUserFileLines(path, lines); err != 0) {
            if (err != ENOENT)
                ++run.failed;
            continue;
        }
        UnicodeString account;
        for (int i = lines.Count() - 1; i >= 0 && account.empty(); --i) {
            const std::vector<UnicodeString> f = plat::SplitCommaText(lines[i]);
            if (f.size() >= 2 && f[0] == u"81")
                account = f[1];
        }
        if (account.empty()) {
            ++run.notCreated;
            continue;
        }
        std::vector<UnicodeString> unused;
        UnicodeString unusedPath;
        // A page already absent (-9) is treated like one just deleted, so a leftover account line
        // is cleared too.
        const int r = AdministerMyPage(kDeletePage, id, account, unused, unusedPath);
        // The account line goes only once the page is gone: a page left
        // behind stays reachable for another try.
        if ((r == 0 || r == -9) && RemoveMyPageAccountLine(id) == 0) {
            ++run.deleted;
            run.removed.push_back(id);
        } else if (r == -8) {
            ++run.failed;
        } else {
            ++run.notCreated;
        }
    }
    return run;
}

UnicodeString BulkDeletionText(const BulkDeletion& run)
{
    UnicodeString text = plat::IntToStr(run.deleted) + u" 件削除しました。" + plat::IntToStr(run.notCreated) +
                         u" 件マイページ未作成でした。";
    if (run.failed > 0)
        text += plat::IntToStr(run.failed) + u" 件は読み取れず、削除していません！";
    return text;
}

} // namespace sx::kiosk
