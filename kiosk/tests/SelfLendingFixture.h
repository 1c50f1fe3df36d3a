#pragma once
// The kiosk's self lending on 12 June 2026 at terminal 1: the lending folders
// as the desk's start lays them out, pupil 1012190042 (grade 3, class 2) at
// the kiosk and book 1234 in hand, lent until the 26th.
#include "common/TerminalSettings.h"
#include "common/TodayDates.h"
#include "kiosk/KioskScan.h"
#include "kiosk/KioskSelfLending.h"
#include "kiosk/tests/KioskFixture.h"
#include "platform/Clock.h"
#include "platform/UnicodeString.h"

namespace sx::kiosk::testing {

constexpr int kBook = 1234; // file 1, slot 233
constexpr int kDue = 20260626;

inline const UnicodeString kGyo = u"\\SHELVXGYO\\";
inline const UnicodeString kLoanFile = kGyo + u"KASIKIROKU41\\Kbook_1";
inline const UnicodeString kHistoryA = kGyo + u"KASIKIROKU_A\\2026\\kasikirokuA.6";
inline const UnicodeString kHistoryB = kGyo + u"KASIKIROKU_B\\2026\\kasikirokuB.6";
inline const UnicodeString kCounters = kGyo + u"KASITOUKEI41\\kasi_info.2026";
inline const UnicodeString kRemaining = kGyo + u"KASIKOZIN41\\S19\\190042_zan";

class SelfLendingFixture : public KioskFixture {
protected:
    SelfLendingFixture()
    {
        plat::SetFixedNow(plat::testing::MakeDateTime(2026, 6, 12));
        UseIdentity(KioskIdentity()); // the day log of that day
        TerminalEnv().terminalNumber = 1;
        SetTodayDates(3);
        PrepareFolders(FolderSet::WithLending, Today().schoolYearText, Today().monthText);
        PrepareKioskLending(kDue);
        pupil.numberText = u"1012190042";
        pupil.number = 1012190042;
        pupil.gradeNumber = 3;
        pupil.classNumber = 2;
        scan = {u"0012001234", kBook, u"//おおきなかぶ//913,0,0,,", 9};
    }

    PupilValues pupil;
    ScanInHand scan;
};

} // namespace sx::kiosk::testing
