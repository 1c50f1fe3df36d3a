/*
 * Turns the keyed lines of the lending settings into a LendingRules value, and that value into the
 * desk panel's texts. A read resets the rules, applies the lines whose keys the caller asked for,
 * then places the special periods, which the lines give as month and day, in a school year and
 * looks for today among them. The overload that loads the file works on the shared
 * LendingRulesEnv() and may also mark the class list absent; the one given lines changes just the
 * rules passed to it. DeskLendingPanel expects rules already read, as today's special period is
 * unset before that.
 */
#include "common/LendingRules.h"
#include "common/GlobalState.h"

#include "common/TodayDates.h"
#include "platform/Clock.h"

namespace sx {
namespace {

constexpr int kSlots = 6;

// The range is checked before the cast, since a negative key would turn into a huge position.
bool Taken(const KeySet& keys, int key)
{
    return key >= 0 && key < static_cast<int>(keys.size()) && keys.test(static_cast<std::size_t>(key));
}

// Slots run in start/end pairs: slot 3 is periods[1].end. The slot is not checked here, so callers
// must keep it within 0..5.
MonthDay& SlotOf(LendingRules& rules, int slot)
{
    SpecialPeriod& period = rules.periods[static_cast<std::size_t>(slot / 2)];
    return slot % 2 == 0 ? period.start : period.end;
}

// Keys 1..8 and 12, with the value an empty field 1 gives (key 2: 5, not its missing-line 10).
int* NumberOf(LendingRules& r, int key, int& emptyValue)
{
    switch (key) {
    case 1: emptyValue = 5; return &r.pupilLimit;
    case 2: emptyValue = 5; return &r.pupilHolidayLimit;
    case 3: emptyValue = 0; return &r.staffLimit;
    case 4: emptyValue = 3; return &r.generalLimit;
    case 5: emptyValue = 14; return &r.pupilDays;
    case 6: emptyValue = 14; return &r.staffDays;
    case 7: emptyValue = 14; return &r.generalDays;
    case 8: emptyValue = 4; return &r.reservationDays;
    case 12: emptyValue = 7; return &r.magazineDays;
    default: return nullptr;
    }
}

bool* SwitchOf(LendingRules& r, int key)
{
    switch (key) {
    case 13: return &r.newestMagazineLent;
    case 14: return &r.unregisteredLent;
    case 16: return &r.saturdayOpen;
    case 17: return &r.mutualLendingAutoStart;
    case 18: return &r.nameVariants;
    case 19: return &r.classNames;
    default: return nullptr;
    }
}

// Gives yyyymmdd, so that comparing integers follows the calendar: 2024 with 7/12 becomes
// 20240712.
int DateOf(int year, const MonthDay& md)
{
    return year * 10000 + md.month * 100 + md.day;
}

void ResolveDates(const LendingRulesOptions& options, int& today, int& schoolYear)
{
    today = options.today;
    if (today == 0)
        today = Today().today != 0 ? Today().today : plat::Now().YyyyMmDd();
    // Must follow the settling of today, from which the year is derived: 20250115 hands on year
    // 2025 and month 1.
    schoolYear = options.schoolYear;
    if (schoolYear == 0)
        schoolYear = SchoolYearOf(today / 10000, today / 100 % 100);
}

UnicodeString Count(int n, const char16_t* unit)
{
    return plat::IntToStr(n) + unit;
}

// Indexed by key - 1, so the order must follow keys 1 to 19 without a gap.
const char16_t* const kCaptions[] = {
    u"・生徒通常貸出数(1)：",  u"・生徒特別貸出数(2)：",    u"・職員貸出数(3)：",      u"・一般貸出数(4)：",
    u"・生徒貸出期間(5)：",    u"・職員貸出期間(6)：",      u"・一般貸出期間(7)：",    u"・予約有効期間(8)：",
    u"・夏休み特別期間(9)：",  u"・冬休み特別期間(10)：",   u"・春休み特別期間(11)：", u"・雑誌貸出期間(12)：",
    u"・雑誌の最新号(13)：",   u"・未登録資料(14)：",       u"・書誌自動登録(15)：",   u"・土曜日の開館(16)：",
    u"・相互貸借の起動(17)：", u"・氏名異字体の利用(18)：", u"・クラス名の利用(19)：",
};

} // namespace

MonthDay DefaultSpecialPeriodDay(int slot)
{
    static const MonthDay defaults[kSlots] = {{7, 12}, {9, 1}, {12, 12}, {1, 7}, {3, 12}, {4, 7}};
    return slot >= 0 && slot < kSlots ? defaults[slot] : MonthDay{};
}

// Keys left out are not kept from an earlier read: a kiosk read puts the loan limits, for one,
// back to their defaults.
LendingRulesOptions LendingRulesOptions::Kiosk()
{
    LendingRulesOptions o;
    o.keys = Keys({5, 9, 10, 11});
    o.applyToClassList = false;
    return o;
}

LendingRulesOptions LendingRulesOptions::ClassNamesOnly()
{
    LendingRulesOptions o;
    o.keys = Keys({19});
    return o;
}

void ReadSpecialPeriodText(LendingRules& rules, int slot, UnicodeStringView text)
{
    if (slot < 0 || slot >= kSlots)
        return;
    MonthDay& target = SlotOf(rules, slot);
    // Stored first, so that each early return below leaves the default in the slot, not the value
    // of an earlier line.
    target = DefaultSpecialPeriodDay(slot);
    const std::size_t slash = text.find(u'/');
    if (slash == UnicodeStringView::npos)
        return;
    UnicodeString joined(text);
    // Turns "7/20" into "7,20" for the comma splitter. Just the first slash is replaced.
    joined[slash] = u',';
    const std::vector<UnicodeString> parts = plat::SplitCommaText(joined);
    if (parts.size() < 2)
        return;
    const int month = plat::LeadingInt(parts[0]);
    const int day = plat::LeadingInt(parts[1]);
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return;
    target = {month, day};
}

void PlaceSpecialPeriods(LendingRules& rules, int schoolYear, int today)
{
    SpecialPeriod& summer = rules.periods[0];
    SpecialPeriod& winter = rules.periods[1];
    SpecialPeriod& spring = rules.periods[2];
    summer.startDate = DateOf(schoolYear, summer.start);
    summer.endDate = DateOf(schoolYear, summer.end);
    winter.startDate = DateOf(schoolYear, winter.start);
    // Winter runs over New Year and spring lies in the next calendar year. For school year 2024
    // the defaults give winter 20241212 to 20250107 and spring 20250312 to 20250407.
    winter.endDate = DateOf(schoolYear + 1, winter.end);
    spring.startDate = DateOf(schoolYear + 1, spring.start);
    spring.endDate = DateOf(schoolYear + 1, spring.end);
    rules.schoolYear = schoolYear;

    rules.specialPeriodToday = NoSpecialPeriod;
    rules.specialPeriodEnd = 0;
    // Both ends count as inside. There is no break, so where periods overlap the later one wins.
    // With the 2024 defaults, 20250105 gives kind 2 and end 20250107.
    for (std::size_t i = 0; i < rules.periods.size(); ++i) {
        const SpecialPeriod& p = rules.periods[i];
        if (p.startDate <= today && today <= p.endDate) {
            rules.specialPeriodToday = static_cast<int>(i) + 1;
            rules.specialPeriodEnd = p.endDate;
        }
    }
}

int ReadLendingRules(const plat::TStringList& lines, LendingRules& rules, const LendingRulesOptions& options)
{
    // Starting from a fresh value keeps a line since removed from the file from living on; the
    // three switches copied over are the exception.
    LendingRules fresh;
    fresh.mutualLendingAutoStart = rules.mutualLendingAutoStart;
    fresh.nameVariants = rules.nameVariants;
    fresh.classNames = rules.classNames;
    rules = fresh;

    std::vector<UnicodeString> fields;
    for (const UnicodeString& line : lines.Lines()) {
        int key = 0;
        // Lines with other keys are skipped without an error. When a key occurs twice, the later
        // line overwrites the earlier. fields[1] below relies on SplitKeyedLine giving at least
        // two fields when it succeeds.
        if (!SplitKeyedLine(line, key, fields) || key < 1 || key > 19 || !Taken(options.keys, key))
            continue;
        const UnicodeString& f1 = fields[1];
        int emptyValue = 0;
        // A null from NumberOf passes the key on to SwitchOf. After key 15 just 9, 10 and 11
        // remain for the last branch, so a new key needs its own case before it.
        if (int* number = NumberOf(rules, key, emptyValue)) {
            *number = f1.empty() ? emptyValue : plat::LeadingInt(f1);
        } else if (bool* on = SwitchOf(rules, key)) {
            *on = plat::IsSwitchOn(f1);
        } else if (key == 15) {
            // A number other than 0 or 1 counts as 1, so a 2 in the file means registration is on.
            const int choice = plat::LeadingInt(f1);
            rules.autoRegistration = choice < 0 || choice > 1 ? 1 : choice;
        } else { // 9, 10, 11: a missing end field leaves the end as it was
            // Key 10 gives slot 2 for the start and 3 for the end. An end field that is present
            // but empty resets the end to its default.
            const int slot = (key - 9) * 2;
            ReadSpecialPeriodText(rules, slot, f1);
            if (fields.size() > 2)
                ReadSpecialPeriodText(rules, slot + 1, fields[2]);
        }
    }

    int today = 0, schoolYear = 0;
    // Done even when no period line was read, as the default periods need their dates too.
    ResolveDates(options, today, schoolYear);
    PlaceSpecialPeriods(rules, schoolYear, today);
    return 0;
}

void ApplyClassNameRule(const LendingRules& rules, ClassList& classes)
{
    if (!rules.classNames)
        classes.present = false;
}

int ReadLendingRules(const LendingRulesOptions& options)
{
    plat::TStringList lines;
    // Missing: no lines, the defaults apply. Unreadable: the rules stay as they were.
    if (LoadSettingsOrTell(kLendingRulesPath, lines) == SettingsLoad::Unreadable)
        return kSettingsUnreadable;
    ReadLendingRules(lines, LendingRulesEnv(), options);
    if (options.applyToClassList)
        ApplyClassNameRule(LendingRulesEnv(), ClassListEnv());
    return 0;
}

LendingRules& LendingRulesEnv()
{
    // The second static's initializer runs once, at the first call, so the rules are registered a
    // single time and their first state is the defaults.
    static LendingRules rules;
    static LendingRules& registered = RegisteredGlobal(rules);
    return registered;
}

UnicodeString SpecialPeriodText(const SpecialPeriod& p)
{
    return plat::IntToStr(p.start.month) + u"/" + plat::IntToStr(p.start.day) + u" ～ " + plat::IntToStr(p.end.month) +
           u"/" + plat::IntToStr(p.end.day);
}

UnicodeString LendingRuleCaption(int key)
{
    return key >= 1 && key <= 19 ? kCaptions[key - 1] : u"";
}

// values[key - 1] holds the text of keys 1 to 18; key 19 goes to className.
LendingPanelTexts DeskLendingPanel(const LendingRules& r, const ClassList& classes)
{
    LendingPanelTexts t;
    const int limits[] = {r.pupilLimit, r.pupilHolidayLimit, r.staffLimit, r.generalLimit};
    // Zero reads as "no limit" for the four loan limits alone; a period of 0 days is shown as a
    // count.
    for (int i = 0; i < 4; ++i)
        t.values[i] = limits[i] == 0 ? UnicodeString(u"制限しない") : Count(limits[i], u" 冊");
    const int days[] = {r.pupilDays, r.staffDays, r.generalDays, r.reservationDays};
    for (int i = 0; i < 4; ++i)
        t.values[4 + i] = Count(days[i], u" 日");
    for (int i = 0; i < 3; ++i)
        t.values[8 + i] = SpecialPeriodText(r.periods[i]);
    t.values[11] = Count(r.magazineDays, u" 日");
    t.values[12] = r.newestMagazineLent ? u"貸し出す" : u"貸し出さない";
    t.values[13] = r.unregisteredLent ? u"貸し出す" : u"貸し出さない";
    t.values[14] = r.autoRegistration == 0 ? u"登録しない" : u"登録する（NDLを検索）";
    t.values[15] = r.saturdayOpen ? u"開館する" : u"開館しない";
    t.values[16] = r.mutualLendingAutoStart ? u"自動起動する" : u"手動起動する";
    t.values[17] = r.nameVariants ? u"使用する" : u"使用しない";
    t.className = r.classNames ? u"使用する" : u"使用しない";
    t.classListWarning = r.classNames && !classes.present;
    // The empty first entry stands for NoSpecialPeriod, so the kind itself is the index.
    static const char16_t* const specialTexts[] = {u"", u"夏休み特別貸出期間中", u"冬休み特別貸出期間中",
                                                   u"春休み特別貸出期間中"};
    if (r.specialPeriodToday >= 1 && r.specialPeriodToday <= 3)
        t.specialPeriod = specialTexts[r.specialPeriodToday];
    t.registrationEnabled = r.autoRegistration != 0;
    return t;
}

} // namespace sx
