/*
 * Reads a user's file of keyed lines into lending values and judges whether the user may be
 * served, writes such files, and turns class texts into numbers. A read goes through fixed stages:
 * number, path, file, line count, identity, fields and last the user's state, and the first stage
 * that fails decides the result. The class field goes through ClassNumberFromName, whose negative
 * results end the read. Creating a file hands the lines to the user file writer, then looks
 * whether the file really stands.
 */
#include "lending/UserLookup.h"

#include <cerrno>
#include <map>

#include "common/LendingRules.h"
#include "common/LockFiles.h"
#include "common/SchoolSettings.h"
#include "common/TerminalSettings.h"
#include "common/UiHooks.h"
#include "lending/ClassDisplayMode.h"
#include "lending/DeskLending.h"
#include "users/UserFiles.h"
#include "platform/FileIO.h"

using namespace sx::users;

namespace sx::lending {
namespace {

// Used only when the caller's options give no minimum of their own.
int MinimumLines(int kind)
{
    return kind == 1 ? 8 : kind == 2 ? 6 : 7;
}

} // namespace

int ReadUserLendingFile(int kind, UnicodeStringView userNumber, UserLendingValues& values,
                        const UserReadOptions& options)
{
    if (!IsUserNumber(userNumber))
        return kUserBadNumber;
    // Cleared only after the number check, so a bad number leaves the caller's values as they
    // were, while the later refusals up to the identity check leave them empty.
    values = {};
    const UnicodeString path = UserFilePath(kind, userNumber);
    if (path.empty())
        return kUserBadKind;

    plat::TStringList lines;
    const int err = LoadUserFileLines(path, lines);
    // A missing file is an ordinary answer and is not noted as a file error; other errors are, so
    // that an unreadable file is not taken for an unknown user.
    if (err == ENOENT)
        return kUserNoFile;
    if (err != 0) {
        NoteFileError(err);
        return kUserUnreadable;
    }
    if (lines.Count() < (options.minimumLines > 0 ? options.minimumLines : MinimumLines(kind)))
        return kUserTooFewLines;

    std::map<int, UnicodeString> byKey; // the first field after the key; a later line wins
    for (const UnicodeString& line : lines.Lines()) {
        int key = 0;
        std::vector<UnicodeString> fields;
        if (SplitKeyedLine(line, key, fields) && key >= 0 && key <= 14)
            byKey[key] = fields[1];
    }
    // A file that names another user, or none at all, is no file of this user.
    const auto id = byKey.find(1);
    if (options.numberMustMatch && (id == byKey.end() || id->second != userNumber))
        return kUserOtherNumber;
    // Missing and empty fields both give null, so the defaults set by the clearing above stand for
    // either.
    const auto value = [&byKey](int key) -> const UnicodeString* {
        const auto it = byKey.find(key);
        return it == byKey.end() || it->second.empty() ? nullptr : &it->second;
    };

    if (const UnicodeString* v = value(0))
        values.state = *v;
    if (const UnicodeString* v = value(4)) {
        values.gradeText = *v;
        values.gradeNumber = plat::LeadingInt(*v);
    }
    if (const UnicodeString* v = value(5)) {
        values.classNumber = plat::LeadingInt(*v);
        // Names are looked up only when the text has no leading number: "3" is class 3 at once,
        // while "A" reads as 0 and goes to the class list.
        if ((options.classNamesAlways || LendingRulesEnv().classNames) && values.classNumber == 0) {
            values.classNumber = ClassNumberFromName(*v, options.classRule);
            // Only negative results mean not listed; 0 is a listed class without a usable number
            // and the read goes on. On this return the state and grade are already filled, but the
            // class text, seat, name, address and contact are not.
            if (values.classNumber < 0) {
                ShowMessage(kClassNotListedWarning);
                ShowMessage(kClassFormatWarning);
                return kUserClassNotListed;
            }
        }
        values.classRaw = *v;
        values.classText = ClassDisplayText(*v);
    }
    if (const UnicodeString* v = value(6))
        values.seat = *v;
    if (const UnicodeString* v = value(7))
        values.name = TextBeforeSeparator(*v);
    if (const UnicodeString* v = value(8))
        values.address = *v;
    if (const UnicodeString* v = value(9))
        values.contact = *v;

    // Judged last, so the values are complete even for a user refused here. A state other than "2"
    // or "0", an empty one included, counts as valid.
    if (values.state == u"2")
        return kUserNotUpdated;
    if (values.state == u"0")
        return kUserInvalid;
    return kUserValid;
}

int CreateUserLendingFile(int kind, UnicodeStringView userNumber, const std::vector<UnicodeString>& preparedLines,
                          bool newOnly)
{
    const int result = WriteUserFile(kind, userNumber, preparedLines, Locking().mode == 3,
                                     newOnly ? UserFileWrite::NewOnly : UserFileWrite::Merge);
    // Each refusal returns before the look below, which could otherwise find an older file and
    // report it as created. Only the refused lock shows its message here; the other results are
    // left to the caller.
    switch (result) {
    case kUserFileExists: return kUserFileCreateExists;
    case kUserFileBadNumber: return kUserFileCreateBadNumber;
    case kUserFileBadKind: return kUserFileCreateBadKind;
    case kUserFileLockRefused: ShowMessage(kLockRefusedCreateMessage); return kUserFileCreateLockRefused;
    case kUserFileLockFileError: return kUserFileCreateLockFileError;
    case kUserFileKeptUnreadable: return kUserFileCreateUnreadable;
    case kUserFileNotWritten: return kUserFileCreateMissing; // an old file may stand there, but not with these lines
    default: break;
    }
    const UnicodeString path = UserFilePath(kind, userNumber);
    const int look = plat::LookAtFile(path);
    if (look == 0)
        return kUserFileCreated;
    if (look == ENOENT)
        return kUserFileCreateMissing;
    // The write was answered but the look after it was not: whether the file
    // stands is not known, so it is told and never taken as not written.
    NoteFileError(look);
    ShowFileError(path, look, false);
    return kUserFileCreateUnknown;
}

UnicodeString ClassDisplayText(UnicodeStringView classText)
{
    return FormatClassText(classText, ClassDisplayModeEnv());
}

// The rules differ in what they give for a class that is not found: -9 for NameAfterColon, 1 for
// OneWhenNone, otherwise -1. Callers can rely on a negative number meaning not listed.
int ClassNumberFromName(UnicodeStringView classText, ClassNumberRule rule)
{
    const ClassList& classes = ClassListEnv();
    const bool oneWhenNone = rule == ClassNumberRule::OneWhenNone;
    if (rule == ClassNumberRule::NameAfterColon) {
        const std::size_t colon = classText.find(u':');
        // Only the first colon separates: "2:A" looks for "A", and a text without a colon is
        // looked up whole. The number found is returned without the range check at the end.
        const UnicodeStringView name = colon == UnicodeStringView::npos ? classText : classText.substr(colon + 1);
        for (std::size_t i = 0; i < classes.names.size() && i < classes.numbers.size(); ++i)
            if (classes.names[i] == name)
                return plat::LeadingInt(classes.numbers[i]);
        return -9;
    }
    int number = 0;
    // Without a class list the text itself is read as the number, so this path never reports a
    // class as not listed.
    if (classes.names.empty()) {
        number = plat::LeadingInt(classText);
        if (oneWhenNone)
            return number == 0 ? 1 : number;
    } else {
        bool found = false;
        // Stops at the shorter list, since a name without a number beside it cannot be resolved;
        // the first match wins.
        for (std::size_t i = 0; i < classes.names.size() && i < classes.numbers.size() && !found; ++i) {
            if (classes.names[i] == classText) {
                number = plat::LeadingInt(classes.numbers[i]);
                found = true;
            }
        }
        if (!found)
            return oneWhenNone ? 1 : -1;
        if (oneWhenNone)
            return number;
    }
    // Reached only under the remaining rule: a number outside 1 to 20 becomes 0, so class 21 gives
    // 0 and not the -1 of an unlisted name.
    return number >= 1 && number <= 20 ? number : 0;
}

// The full-width slash is looked for first and wins even when a plain one stands before it:
// "A/B／C" gives "A/B". Without either the whole text is returned.
UnicodeString TextBeforeSeparator(UnicodeStringView text)
{
    std::size_t at = text.find(u'／');
    if (at == UnicodeStringView::npos)
        at = text.find(u'/');
    return UnicodeString(at == UnicodeStringView::npos ? text : text.substr(0, at));
}

} // namespace sx::lending
