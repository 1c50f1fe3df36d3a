/*
 * Prepares the state that the status tests share and turns short argument lists into the exact
 * bytes and texts the readers expect. The constructor sets identity, clock and folders before a
 * derived fixture's constructor or a test body runs, so those can write files straight away.
 * LoanRecord and Counters only build bytes, which the caller places with PutLoanFile or a plain
 * write, while the other Put functions write to the tree themselves.
 */
#pragma once
// The lending-status tests: a fresh tree on 2026-04-10 (school year 2026),
// the program's identity and log, the loan folder, and writers of the files
// the scan reads: loan records, user files, short catalogue records and the
// counters record.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/RecordFiles.h"
#include "common/DailyLog.h"
#include "common/LockFiles.h"
#include "common/TodayDates.h"
#include "common/testing/ProgramFixture.h"
#include "lending/BookLoanRecords.h"
#include "overdue/StatusStartUp.h"
#include "platform/ByteOrder.h"
#include "platform/Clock.h"

namespace sx::overdue::fixture {

// A loan file's path is this stem followed by its number without leading zeros, as in Kbook_10.
inline constexpr const char16_t* kStem = u"\\SHELVXGYO\\KASIKIROKU41\\Kbook_";
inline constexpr const char16_t* kCounters = u"\\SHELVXGYO\\KASITOUKEI41\\kasi_info.2026";

class StatusFixture : public sx::testing::ProgramFixture {
protected:
    StatusFixture()
    {
        UseIdentity(LendingStatusIdentity());
        CurrentLogState().menuNumberText = u"52";
        // The clock is fixed before SetTodayDates, so that the day's dates are taken from it and
        // not from the real day.
        plat::SetFixedNow(plat::testing::MakeDateTime(2026, 4, 10));
        SetTodayDates(1);
        for (const char* folder : {"SHELVXGYO/KASIKIROKU41", "SHELVXGYO/KASITOUKEI41", "SHELVXGYO/KASIDASI/S26",
                                   "SHELVXGYO/KASIDASI/T00", "SHELVXGYO/KASIDASI/E00", "SHELVXDAT/ZLDATA41"})
            std::filesystem::create_directories(tree.DataRoot() / folder);
    }

    // Dates are whole numbers such as 20260401. Kind, flag and mark are narrowed to eight signed
    // bits, so they must lie between -128 and 127; a mark of -1 is kept as it is.
    static std::string LoanRecord(std::uint64_t user, int kind, int flag, int due, int reserved = 0,
                                  int loanDate = 20260401)
    {
        lending::BookLoanRecord r;
        r.userNumber = user;
        r.userKind = static_cast<std::int8_t>(kind);
        r.lentFlag = static_cast<std::int8_t>(flag);
        r.dueDate = due;
        r.loanDate = loanDate;
        r.reservationMark = static_cast<std::int8_t>(reserved);
        std::string bytes(32, '\0');
        lending::EncodeBookLoanRecord(r, bytes);
        return bytes;
    }
    // Loan-record file k holding `records` at their slots, `slots` records long.
    void PutLoanFile(int k, const std::vector<std::pair<int, std::string>>& records, int slots = 1000) const
    {
        std::string file(static_cast<std::size_t>(slots) * 32, '\0');
        // Each record must be exactly 32 bytes, or the slots after it shift. A slot must be below
        // `slots`: one equal to it would lengthen the file, and a higher one makes replace throw.
        for (const auto& [slot, bytes] : records)
            file.replace(static_cast<std::size_t>(slot) * 32, 32, bytes);
        tree.Write(UnicodeString(kStem) + plat::IntToStr(k), file);
    }

    // The folder is the kind's letter and two year digits, such as S26 or T00. The text is stored
    // in code page 932, so it can hold only characters which that page has.
    void PutUser(UnicodeStringView folder, UnicodeStringView number, UnicodeStringView text) const
    {
        tree.WriteCp932(u"\\SHELVXGYO\\KASIDASI\\" + UnicodeString(folder) + u"\\" + UnicodeString(number), text);
    }
    // A pupil of eight lines as the register writes it.
    void PutPupil(UnicodeStringView number, UnicodeStringView grade, UnicodeStringView klass, UnicodeStringView seat,
                  UnicodeStringView name) const
    {
        // The folder comes from the number itself: 1005260001 has 26 at positions five and six and
        // goes to S26. A number therefore needs at least six digits.
        PutUser(u"S" + UnicodeString(number.substr(4, 2)), number,
                u"0,1\r\n1," + UnicodeString(number) + u"\r\n2,0\r\n3,1\r\n4," + UnicodeString(grade) + u"\r\n5," +
                    UnicodeString(klass) + u"\r\n6," + UnicodeString(seat) + u"\r\n7," + UnicodeString(name) +
                    u"\r\n");
    }

    void PutShortRecord(int n, UnicodeStringView fields) const
    {
        // `fields` must be empty or start with its own comma, since it is joined directly to the
        // head: for n = 5 the record begins ,$v000005. A failed ASSERT leaves only this helper,
        // and the calling test goes on.
        ASSERT_EQ(WriteTextRecord(ShortBookRecord, n, u",$v" + plat::IntToStrZ(n, 6) + UnicodeString(fields) + u",$$"),
                  0);
    }

    // An 808-byte record: yearly total, current loans, reservations, then day counts.
    static std::string Counters(int yearly, int current, int reservations, const std::vector<int>& days)
    {
        // The day counts start at byte 8 with two bytes each, so 808 bytes have room for 400 of
        // them, and `days` must not be longer. Days not given stay 0.
        std::string b(808, '\0');
        plat::PutI16(b, 0, static_cast<std::int16_t>(yearly));
        plat::PutI16(b, 2, 0x1234);
        plat::PutI16(b, 4, static_cast<std::int16_t>(current));
        plat::PutI16(b, 6, static_cast<std::int16_t>(reservations));
        for (std::size_t i = 0; i < days.size(); ++i)
            plat::PutI16(b, 8 + 2 * i, static_cast<std::int16_t>(days[i]));
        return b;
    }
};

} // namespace sx::overdue::fixture
