#pragma once
// The library's lending rules (\SHELVXGYO\SXI\KASIENV41.txt): loan limits and
// periods, the three holiday periods of the school year, and the desk's switches.
#include <array>
#include "common/SchoolSettings.h"
#include "common/TerminalSettings.h"
#include "platform/StringList.h"
#include "platform/UnicodeString.h"

namespace sx {

inline constexpr const char16_t* kLendingRulesPath = u"\\SHELVXGYO\\SXI\\KASIENV41.txt";

struct MonthDay {
    int month = 0;
    int day = 0;
    bool operator==(const MonthDay&) const = default;
};

enum SpecialPeriodKind : int { NoSpecialPeriod = 0, SummerPeriod = 1, WinterPeriod = 2, SpringPeriod = 3 };

struct SpecialPeriod {
    MonthDay start, end;
    int startDate = 0, endDate = 0; // yyyymmdd in the school year read
};

// Slots of ReadSpecialPeriodText: 0 summer start, 1 summer end, 2 winter start,
// 3 winter end, 4 spring start, 5 spring end.
MonthDay DefaultSpecialPeriodDay(int slot);

// The defaults are the desk's values for a file without the line.
struct LendingRules {
    int pupilLimit = 5;         // 1; 0 = no limit
    int pupilHolidayLimit = 10; // 2; during a special period
    int staffLimit = 0;         // 3
    int generalLimit = 3;       // 4
    int pupilDays = 14;         // 5
    int staffDays = 14;         // 6
    int generalDays = 14;       // 7
    int reservationDays = 4;    // 8
    // 9 summer, 10 winter, 11 spring
    std::array<SpecialPeriod, 3> periods{SpecialPeriod{{7, 12}, {9, 1}}, SpecialPeriod{{12, 12}, {1, 7}},
                                         SpecialPeriod{{3, 12}, {4, 7}}};
    int magazineDays = 7;            // 12; 0 = magazines not lent
    bool newestMagazineLent = false; // 13
    bool unregisteredLent = true;    // 14
    int autoRegistration = 1;        // 15: 0 or 1
    bool saturdayOpen = false;       // 16
    // 17 to 19 keep the last value read when the file lacks the line.
    bool mutualLendingAutoStart = false; // 17
    bool nameVariants = false;           // 18
    bool classNames = false;             // 19

    int specialPeriodToday = NoSpecialPeriod; // the last period that holds today
    int specialPeriodEnd = 0;                 // its end date, 0 when none
    int schoolYear = 0;                       // the year the period dates were placed in
};

struct LendingRulesOptions {
    KeySet keys = Keys({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19});
    // Today (yyyymmdd) and its school year; 0 takes the program's start dates
    // (SetTodayDates), or the clock when those are not set.
    int today = 0;
    int schoolYear = 0;
    // Line 19 off turns the class list off, as if there were none.
    bool applyToClassList = true;

    static LendingRulesOptions Desk() { return {}; }
    // The kiosk: the pupils' loan period and the special periods.
    static LendingRulesOptions Kiosk();
    // The user register and the statistics program: class names only.
    static LendingRulesOptions ClassNamesOnly();
};

// Rebuilds LendingRulesEnv() from its defaults and the file: 0; a missing file
// is not an error. One that cannot be read shows its file error, leaves the
// rules as they were and answers kSettingsUnreadable.
int ReadLendingRules(const LendingRulesOptions& options = {});
// The same on lines already loaded (no lines: as a missing file), with the
// options' today and school year (0: as above). Does not touch the class list.
int ReadLendingRules(const plat::TStringList& lines, LendingRules& rules, const LendingRulesOptions& options = {});
// Stores the month and day of a valid "m/d" text in the slot, else the slot's
// default. A slot outside 0..5 is ignored.
void ReadSpecialPeriodText(LendingRules& rules, int slot, UnicodeStringView text);
// Places the periods in the school year and finds today's special period.
void PlaceSpecialPeriods(LendingRules& rules, int schoolYear, int today);
// Line 19 off: the class list counts as absent.
void ApplyClassNameRule(const LendingRules& rules, ClassList& classes);

LendingRules& LendingRulesEnv();

// What the desk's lending-conditions panel shows.
UnicodeString SpecialPeriodText(const SpecialPeriod& period); // "7/12 ～ 9/1"
UnicodeString LendingRuleCaption(int key);                    // "・生徒通常貸出数(1)：" ...; "" outside 1..19
struct LendingPanelTexts {
    // Keys 1 to 18: Lseitohutuu, Lseitotokubetu, Lsyoku, Lippan, Lseitokikan,
    // Lsyokukikan, Lippankikan, Lyoyakukikan, Lnatu, Lhuyu, Lharu, Lzassikikan,
    // Lnewzassi, Lmitouroku, Lopac, Ldoyoubi, Lsougokidou, Lizitai.
    std::array<UnicodeString, 18> values;
    UnicodeString className;         // Lclassname
    bool classListWarning = false;   // Lclassname_keikoku: "クラス名ファイル不在"
    UnicodeString specialPeriod;     // Ltokubetu, shown when not empty
    bool registrationEnabled = true; // Eisbn, Lopactouroku, Lopac1, Lopac2
};
LendingPanelTexts DeskLendingPanel(const LendingRules& rules, const ClassList& classes);

} // namespace sx
