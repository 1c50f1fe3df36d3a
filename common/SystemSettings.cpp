/*
 * Turns the keyed lines of the system settings into one SystemSettings record, with each program's
 * options choosing the lines it takes and how strictly they are judged. The file overload loads
 * the lines, parses them into the shared record, then passes the lock values to Locking(), may
 * clear the terminal's login switch and shows a message. A terminal settings read that takes key 5
 * rewrites that switch, so it has to come before this one. The remaining functions turn the record
 * into texts for the desk's window.
 */
#include "common/SystemSettings.h"
#include "common/GlobalState.h"

#include <algorithm>
#include <bitset>
#include <vector>
#include "common/LockFiles.h"
#include "common/UiHooks.h"

namespace sx {
namespace {

constexpr int kMinWait = 1, kMaxWait = 30, kDefaultWait = 5;

// Keys come straight from file text, and bitset::test throws std::out_of_range past its last bit,
// so the range is checked first.
bool Taken(const KeySet& keys, int key)
{
    return key >= 0 && key < static_cast<int>(keys.size()) && keys.test(static_cast<std::size_t>(key));
}

// What one reading's barcode lines really supplied. The record cannot tell, since a field left out
// keeps its earlier value there. Bit 0 of intsGiven stands for field 1.
struct WalkState {
    bool totalGiven = false;
    bool customGiven = false;
    std::bitset<16> intsGiven;
};

// Fields 1..ints.size() are integers, the reserved field after them is the
// custom number, the ones after that are texts. Field 2 is the total digits.
void WalkBarcodeLine(const std::vector<UnicodeString>& fields, const std::vector<int*>& ints,
                     UnicodeString& customNumber, const std::vector<UnicodeString*>& texts, SystemEnvOptions::Walk walk,
                     WalkState& state)
{
    // With the 8 book integers this is 9: fields 1 to 8 fill ints[0] to ints[7], field 9 is the
    // custom number and field 10 is texts[0]. With the 12 user integers it is 13, and the texts
    // start at field 14.
    const std::size_t reserved = ints.size() + 1;
    for (std::size_t f = 1; f < fields.size(); ++f) {
        const UnicodeString& value = fields[f];
        if (value.empty()) {
            // For the line "4,0,10,,2", StopAtEmpty ends at field 3, so mode and total digits are
            // set and the rest keeps its values. SkipEmpty goes on and sets the kind length to 2.
            if (walk == SystemEnvOptions::Walk::StopAtEmpty)
                break;
            continue;
        }
        if (f < reserved) {
            *ints[f - 1] = plat::LeadingInt(value);
            // A field that is not empty counts as given whatever its number, 0 included.
            state.intsGiven.set(f - 1);
            if (f == 2)
                state.totalGiven = true;
        } else if (f == reserved) {
            customNumber = value;
            state.customGiven = true;
        } else if (f - reserved - 1 < texts.size()) {
            *texts[f - reserved - 1] = value;
            state.customGiven = true;
        } else {
            break;
        }
    }
}

int DataLevelOf(const UnicodeString& field, SystemEnvOptions::DataLevel rule)
{
    // Choice compares the whole text, so "12" gives 2 by the fallback, where FirstDigit would give
    // 1.
    if (rule == SystemEnvOptions::DataLevel::Choice) {
        if (field == u"0" || field == u"4")
            return 0;
        if (field == u"1")
            return 1;
        if (field == u"3")
            return 3;
        return 2;
    }
    if (field.empty())
        return 3;
    // Only the first character counts: "25" gives 2, while "7" or a letter falls outside 0..3 and
    // gives 3.
    const int level = static_cast<int>(field[0]) - static_cast<int>(u'0');
    return level < 0 || level > 3 ? 3 : level;
}

// The whole field has to match, so "55" gives 0, not 5.
int TrailingDigitsRuleOf(const UnicodeString& field)
{
    for (const char16_t* rule : {u"5", u"6", u"8", u"9"})
        if (field == rule)
            return plat::LeadingInt(field);
    return 0;
}

const char16_t* const kBookModeTexts[] = {u"標準10桁", u"標準7桁", u"V3互換10桁", u"V3互換6桁"};
const char16_t* const kUserModeTexts[] = {u"標準10桁", u"標準7桁", u"V3互換6桁"};
// Each custom mode equals the number of names in its table, and ModeText uses it as the index
// bound too. Adding a name means raising the constant with it.
constexpr int kBookCustomMode = 4, kUserCustomMode = 3;

UnicodeString ModeText(int mode, int customMode, const char16_t* const* names, bool label)
{
    if (mode == customMode)
        return u"カスタム設定";
    const UnicodeString name = names[mode >= 0 && mode < customMode ? mode : 0];
    return label ? name + u"モード" : name;
}

} // namespace

SystemEnvOptions SystemEnvOptions::Cataloguing()
{
    SystemEnvOptions o;
    o.keys = Keys({3, 4, 6, 7, 9, 10});
    // Needs 7 of the 8 integers, whichever one is absent. SkipEmpty goes with it: a walk that
    // stopped at a gap would not count the fields behind it.
    o.digits = Digits::BookComplete;
    o.walk = Walk::SkipEmpty;
    o.dataLevel = DataLevel::Choice;
    o.customNeedsNumber = true;
    o.missingFileResult = -1;
    return o;
}

SystemEnvOptions SystemEnvOptions::UserRegister()
{
    SystemEnvOptions o;
    o.keys = Keys({3, 5, 7, 9, 10});
    o.digits = Digits::UserOnly;
    return o;
}

SystemEnvOptions SystemEnvOptions::Kiosk()
{
    SystemEnvOptions o;
    o.keys = Keys({3, 7, 9, 10});
    // Neither barcode line is taken here, so any other digits rule would make every reading end in
    // -2.
    o.digits = Digits::None;
    return o;
}

SystemEnvOutcome ReadSystemEnv(const plat::TStringList& lines, SystemSettings& s, const SystemEnvOptions& options)
{
    SystemEnvOutcome outcome;
    WalkState book, user;
    BookBarcodeLayout& b = s.book;
    UserBarcodeLayout& u = s.user;
    // The order of these pointers is the order of the fields in the line. The total digits must
    // stay second, because WalkBarcodeLine records field 2 as the total.
    const std::vector<int*> bookInts{&b.mode,        &b.totalDigits,  &b.kindStart, &b.kindLength,
                                     &b.schoolStart, &b.schoolLength, &b.itemStart, &b.itemLength};
    const std::vector<UnicodeString*> bookTexts{&b.identification};
    const std::vector<int*> userInts{&u.mode,      &u.totalDigits, &u.kindStart,   &u.kindLength,
                                     &u.idStart,   &u.idLength,    &u.schoolStart, &u.schoolLength,
                                     &u.yearStart, &u.yearLength,  &u.numberStart, &u.numberLength};
    const std::vector<UnicodeString*> userTexts{&u.identification, &u.pupilCode, &u.staffCode, &u.generalCode};

    std::vector<UnicodeString> fields;
    for (const UnicodeString& line : lines.Lines()) {
        int key = 0;
        if (!SplitKeyedLine(line, key, fields) || !Taken(options.keys, key))
            continue;
        // SplitKeyedLine accepts only lines with at least two fields, so field 1 exists; later
        // fields need their own size check.
        const UnicodeString& f1 = fields[1];
        switch (key) {
        case 1:
            outcome.menuLoginRead = true;
            outcome.menuLogin = plat::LeadingInt(f1);
            break;
        case 2: s.duplicateStart = plat::LeadingInt(f1); break;
        case 3:
            s.lockMode = std::max(0, plat::LeadingInt(f1));
            // A line without field 2 keeps the wait already held, but that value still passes the
            // range check: 0 becomes 5, 45 becomes 30.
            if (fields.size() > 2)
                s.lockWait = plat::LeadingInt(fields[2]);
            if (s.lockWait < kMinWait)
                s.lockWait = kDefaultWait;
            else if (s.lockWait > kMaxWait)
                s.lockWait = kMaxWait;
            break;
        case 4: WalkBarcodeLine(fields, bookInts, b.customNumber, bookTexts, options.walk, book); break;
        case 5: WalkBarcodeLine(fields, userInts, u.customNumber, userTexts, options.walk, user); break;
        case 6: s.webDataLevel = DataLevelOf(f1, options.dataLevel); break;
        case 7:
            if (plat::IsSwitchOn(f1))
                s.webCommunicationOff = true;
            break;
        case 8: s.trailingDigitsRule = TrailingDigitsRuleOf(f1); break;
        case 9:
            if (plat::IsSwitchOn(f1))
                s.updateCheckOff = true;
            break;
        case 10:
            if (plat::IsSwitchOn(f1))
                s.localManual = true;
            break;
        default: break;
        }
    }

    // Judged by what this reading's lines gave, not by the record, where digits from an earlier
    // reading may still stand.
    bool digitsOk = true;
    switch (options.digits) {
    case SystemEnvOptions::Digits::BookOrUser: digitsOk = book.totalGiven || user.totalGiven; break;
    case SystemEnvOptions::Digits::UserOnly: digitsOk = user.totalGiven; break;
    case SystemEnvOptions::Digits::BookComplete: digitsOk = book.intsGiven.count() >= 7; break;
    case SystemEnvOptions::Digits::None: break;
    }
    // Only one result is reported, and missing digits come before a missing custom number.
    if (!digitsOk)
        outcome.result = -2;
    else if (options.customNeedsNumber && b.mode == kBookCustomMode && !book.customGiven)
        outcome.result = -3;
    return outcome;
}

int ReadSystemEnv(const SystemEnvOptions& options)
{
    plat::TStringList lines;
    switch (LoadSettingsOrTell(kSystemSettingsPath, lines)) {
    case SettingsLoad::Missing: return options.missingFileResult;
    case SettingsLoad::Unreadable: return kSettingsUnreadable;
    case SettingsLoad::Read: break;
    }
    const SystemEnvOutcome outcome = ReadSystemEnv(lines, SystemEnv(), options);
    if (Taken(options.keys, 3)) {
        Locking().mode = SystemEnv().lockMode;
        Locking().wait = SystemEnv().lockWait;
    }
    // Login off system-wide (or no line 1) overrides the terminal's own switch for this run.
    if (Taken(options.keys, 1) && outcome.menuLogin == 0)
        TerminalEnv().loginMode = 0;
    if (options.showMessages) {
        if (outcome.result == -2)
            ShowMessage(kNoDigitsMessage);
        else if (outcome.result == -3)
            ShowMessage(kNoCustomNumberMessage);
    }
    return outcome.result;
}

SystemSettings& SystemEnv()
{
    // Both statics are initialised once, on the first call, so RegisteredGlobal runs a single time
    // and later calls return the same reference.
    static SystemSettings settings;
    static SystemSettings& registered = RegisteredGlobal(settings);
    return registered;
}

UnicodeString BookModeText(int mode)
{
    return ModeText(mode, kBookCustomMode, kBookModeTexts, true);
}
UnicodeString BookLayoutText(int mode)
{
    return u"資料バーコード=" + ModeText(mode, kBookCustomMode, kBookModeTexts, false);
}
UnicodeString UserModeText(int mode)
{
    return ModeText(mode, kUserCustomMode, kUserModeTexts, true);
}
UnicodeString UserLayoutText(int mode)
{
    return u"利用者バーコード=" + ModeText(mode, kUserCustomMode, kUserModeTexts, false);
}

// Rule 8 is rule 5 with "always" added, and 9 is 6 with it; 0 leaves the three boxes off.
TrailingDigitsBoxes TrailingDigitsChecks(int rule)
{
    TrailingDigitsBoxes boxes;
    boxes.lastSix = rule == 6 || rule == 9;
    boxes.lastFive = rule == 5 || rule == 8;
    boxes.always = rule == 8 || rule == 9;
    return boxes;
}

BarcodePanelTexts DeskBarcodePanel(const SystemSettings& s)
{
    BarcodePanelTexts t;
    t.bookMode = BookModeText(s.book.mode);
    t.bookLayout = BookLayoutText(s.book.mode);
    t.userMode = UserModeText(s.user.mode);
    t.userLayout = UserLayoutText(s.user.mode);
    const BookBarcodeLayout& b = s.book;
    // The order must match the label order given at BarcodePanelTexts, and the count its array
    // size, which bounds the loop. The same holds for the user numbers below.
    const int bookNumbers[] = {b.totalDigits,  b.kindStart, b.kindLength, b.schoolStart,
                               b.schoolLength, b.itemStart, b.itemLength};
    for (std::size_t i = 0; i < t.bookNumbers.size(); ++i)
        t.bookNumbers[i] = plat::IntToStr(bookNumbers[i]);
    const UserBarcodeLayout& u = s.user;
    const int userNumbers[] = {u.totalDigits,  u.kindStart, u.kindLength, u.idStart,     u.idLength,    u.schoolStart,
                               u.schoolLength, u.yearStart, u.yearLength, u.numberStart, u.numberLength};
    for (std::size_t i = 0; i < t.userNumbers.size(); ++i)
        t.userNumbers[i] = plat::IntToStr(userNumbers[i]);
    t.bookCustomVisible = b.mode == kBookCustomMode;
    t.userCustomVisible = u.mode == kUserCustomMode;
    t.trailingDigits = TrailingDigitsChecks(s.trailingDigitsRule);
    t.manualMarked = s.localManual;
    return t;
}

} // namespace sx
