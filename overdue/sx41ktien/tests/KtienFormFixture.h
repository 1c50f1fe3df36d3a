/*
 * Shared ground for the form tests: it lays out a drive in a temporary tree that the real main
 * form reads, with helpers that write loan, pupil and title files in the layouts the form expects.
 * SetUp writes the settings, a test then adds its records or overrides a setting, and only after
 * that calls Start, because the form loads its files while it is made and shown. Launches go into
 * a vector owned by the fixture, where the tests read them back.
 */
#pragma once
// Form tests of the lending status: a fresh tree on 2026-04-10 (school year
// 2026) with the settings of a school with six grades (lock mode 0, the build
// check off), "52" as the command line, launches recorded, message boxes
// through the dialog script, and a few pupils and loans.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "MainForm.h"
#include "catalogue/RecordFiles.h"
#include "common/RunningMenuRegister.h"
#include "common/forms/testing/ProgramFormTest.h"
#include "lending/BookLoanRecords.h"
#include "overdue/StatusStartUp.h"
#include "platform/Process.h"
#include "vcl/Vcl.h"
#include "vcl/testing/Driver.h"

namespace ktien_form_test {

namespace vt = vcl::testing;

// Path of a loan file up to its number: PutLoans appends k, so file 0 ends in Kbook_0.
inline constexpr const char16_t* kStem = u"\\SHELVXGYO\\KASIKIROKU41\\Kbook_";

class KtienFormTest : public sx::testing::ProgramFormTest {
protected:
    void SetUp() override
    {
        ProgramFormTest::SetUp();
        StartAs(sx::overdue::LendingStatusIdentity(), {"52"});
        // The recorder keeps a pointer to the member vector, so TearDown has to clear it before
        // the fixture and its vector are gone.
        plat::SetLaunchRecorder(&launches);
        tree.WriteCp932(u"\\SHELVXGYO\\SXI\\logenv41.txt", u"0,0\r\n52,簡単貸出状況,011111000,3\r\n");
        tree.WriteCp932(u"C:\\SX41LENV\\wtanmatu.txt", u"1,0\r\n4,0\r\n9,0\r\n");
        tree.WriteCp932(u"\\SHELVXGYO\\SXI\\school41.txt", u"1,5\r\n2,しぇるびっくす小学校\r\n3,6\r\n");
        SetSystem(u"3,0,5\r\n7,1\r\n9,1\r\n10,0\r\n");
        tree.WriteCp932(u"\\SHELVXGYO\\SXI\\SIRYOU.csv", u"1,図書\r\n2,絵本\r\n");
        for (const char* folder : {"SHELVXGYO/KASIKIROKU41", "SHELVXGYO/KASIDASI/S26", "SHELVXGYO/KASIDASI/S24",
                                   "SHELVXGYO/KASIDASI/T00", "SHELVXDAT/ZLDATA41"})
            std::filesystem::create_directories(tree.DataRoot() / folder);
    }

    void TearDown() override
    {
        plat::SetLaunchRecorder(nullptr);
        ProgramFormTest::TearDown();
    }

    // Replaces the whole file, so a test with other settings must write every line it needs, and
    // do so before Start.
    void SetSystem(UnicodeStringView text) const { tree.WriteCp932(u"\\SHELVXGYO\\SXI\\wsysenv41.txt", text); }

    // A start that is refused terminates the application while the form is being made; the form is
    // then returned unshown.
    TMainForm& Start()
    {
        TMainForm& form = Make<TMainForm>();
        if (vcl::Application->Terminated())
            return form;
        vt::Show(form);
        return form;
    }

    static std::string LoanRecord(std::uint64_t user, int kind, int due, int reserved = 0)
    {
        sx::lending::BookLoanRecord r;
        r.userNumber = user;
        r.userKind = static_cast<std::int8_t>(kind);
        r.lentFlag = 1;
        r.loanDate = 20260401;
        r.dueDate = due;
        r.reservationMark = static_cast<std::int8_t>(reserved);
        std::string bytes(32, '\0');
        sx::lending::EncodeBookLoanRecord(r, bytes);
        return bytes;
    }
    // One file holds 1000 slots of 32 bytes, and slot s of file k is accession k x 1000 + s + 1:
    // slot 4 of file 0 is 000005. The file is written whole with zeros in the other slots, so a
    // second call with the same k drops the earlier loans.
    void PutLoans(int k, const std::vector<std::pair<int, std::string>>& records) const
    {
        std::string file(32000, '\0');
        for (const auto& [slot, bytes] : records)
            file.replace(static_cast<std::size_t>(slot) * 32, 32, bytes);
        tree.Write(UnicodeString(kStem) + plat::IntToStr(k), file);
    }
    void PutPupil(UnicodeStringView number, UnicodeStringView grade, UnicodeStringView klass, UnicodeStringView seat,
                  UnicodeStringView name) const
    {
        // The folder comes from the fifth and sixth digits of the number: 1005260001 goes to S26.
        tree.WriteCp932(u"\\SHELVXGYO\\KASIDASI\\S" + UnicodeString(number.substr(4, 2)) + u"\\" + UnicodeString(number),
                        u"0,1\r\n1," + UnicodeString(number) + u"\r\n2,0\r\n3,1\r\n4," + UnicodeString(grade) +
                            u"\r\n5," + UnicodeString(klass) + u"\r\n6," + UnicodeString(seat) + u"\r\n7," +
                            UnicodeString(name) + u"\r\n");
    }
    void PutTitle(int n, UnicodeStringView title) const
    {
        // ASSERT_EQ here only leaves this helper; the test itself runs on with the failure
        // recorded.
        ASSERT_EQ(sx::WriteTextRecord(sx::ShortBookRecord, n,
                                      u",$v" + plat::IntToStrZ(n, 6) + u",$q1,$b913,$T" + UnicodeString(title) + u",$$"),
                  0);
    }
    // Two pupils and a staff member with three loans: one overdue and reserved.
    void PutSmallTree() const
    {
        PutPupil(u"1005260001", u"1", u"2:さくら", u"3", u"山田太郎／ヤマダタロウ");
        PutPupil(u"1005240007", u"3", u"1:うめ", u"12", u"佐藤花子");
        tree.WriteCp932(u"\\SHELVXGYO\\KASIDASI\\T00\\2005000001",
                        u"0,1\r\n1,2005000001\r\n2,0\r\n3,2\r\n4,1\r\n7,鈴木先生\r\n");
        // On 2026-04-10 only the loan due on the 9th is late; the one due on the 10th sits on the
        // boundary.
        PutLoans(0, {{4, LoanRecord(1005260001, 1, 20260409, 1)},
                     {9, LoanRecord(1005240007, 1, 20260420)},
                     {10, LoanRecord(2005000001, 2, 20260410)}});
        PutTitle(5, u"はらぺこあおむし");
        PutTitle(10, u"ぐりとぐら");
        PutTitle(11, u"スイミー");
    }

    // The grid's row as shown: columns 0 to 24.
    static std::vector<UnicodeString> GridRow(TMainForm& form, int row)
    {
        std::vector<UnicodeString> cells;
        for (int col = 0; col < 25; ++col)
            cells.push_back(form.SGdata->Cells(col, row));
        return cells;
    }

    // Empty once the program has taken its line out again.
    UnicodeString Register() const { return tree.ReadCp932(sx::RunningMenuRegisterPath(0)); }

    std::vector<plat::LaunchRecord> launches;
};

} // namespace ktien_form_test
