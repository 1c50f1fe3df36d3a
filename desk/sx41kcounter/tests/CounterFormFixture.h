#pragma once
// Form tests of the desk window: a small lending tree (school 123, 30 titles,
// 18 pupils, a staff member and a general user; the settings of a new
// library), the desk's identity and command line "sx41kcounter 49", a log
// of every line without time, computer and user, terminal 1, its message
// boxes through the dialog script, and every registered global put back
// after each test. Helpers read the lending files back for exact checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MainForm.h"
#include "common/DeskTerminalSettings.h"
#include "common/RunningMenuRegister.h"
#include "common/SystemSettings.h"
#include "common/TerminalSettings.h"
#include "common/forms/testing/ProgramFormTest.h"
#include "lending/BookLoanRecords.h"
#include "desk/CounterStartUp.h"
#include "lending/DeskLending.h"
#include "lending/LendingCounters.h"
#include "lending/tools/LendingTree.h"
#include "platform/ByteOrder.h"
#include "platform/Encoding.h"
#include "platform/Process.h"
#include "vcl/Vcl.h"

namespace counter_form_test {

namespace vt = vcl::testing;

class CounterFormTest : public sx::testing::ProgramFormTest {
protected:
    void SetUp() override
    {
        ProgramFormTest::SetUp();
        // Never a real start: an overlay would replace the test itself.
        plat::SetLaunchRecorder(&launches);
        StartAs(sx::desk::CounterIdentity(), {"49"});
        tree.Write(u"\\SHELVXGYO\\SXI\\logenv41.txt", plat::Utf16ToCp932(u"0,0\r\n49,簡単カウンター,011111000,3\r\n"));
        tree.WriteCp932(sx::kTerminalSettingsPath, u"1,1\r\n4,0\r\n5,0\r\n9,0\r\n");
        sx::lending::LendingTreeSize size;
        size.titles = 30;
        size.users = 20;
        size.lockMode = LockMode();
        ASSERT_EQ(sx::lending::MakeLendingTree(size), 0);
        // Codes are read by their layouts alone: no trailing-digits rule.
        const UnicodeString system = tree.ReadCp932(sx::kSystemSettingsPath);
        tree.WriteCp932(sx::kSystemSettingsPath, plat::ReplaceAll(system, u"\r\n8,6,", u"\r\n8,0,"));
    }

    void TearDown() override
    {
        ProgramFormTest::TearDown();
        plat::SetLaunchRecorder(nullptr);
    }

    virtual int LockMode() const { return 0; }

    std::vector<plat::LaunchRecord> launches; // programs started and addresses opened

    // The desk as the entry makes it, then shown (first activation).
    TMainForm& Start()
    {
        TMainForm& form = Make<TMainForm>();
        if (!vcl::Application->Terminated())
            vt::Show(form);
        return form;
    }

    // The timer setting of this PC (line 1 of wtanmatu_counter.txt).
    void SetTimerSetting(int index) const
    {
        tree.WriteCp932(sx::kDeskTerminalSettingsPath, u"1," + plat::IntToStr(index) + u"\r\n");
    }

    static UnicodeString BookCode(int n) { return u"0123" + plat::IntToStrZ(n, 6); }
    static UnicodeString Pupil(int i) { return sx::lending::TreePupilNumber(i); }
    static UnicodeString Staff() { return sx::lending::TreeStaffNumber(0); }

    static bool Scan(vcl::TEdit& field, UnicodeStringView code) { return vt::Type(field, UnicodeString(code) + u"\r"); }

    // The book's lending record as it stands in Kbook_<k>.
    sx::lending::BookLoanRecord BookRecord(int n) const
    {
        const std::string file =
            tree.Read(sx::lending::DeskLending().files.bookLoanPrefix + plat::IntToStr((n - 1) / 1000));
        const std::size_t at = static_cast<std::size_t>((n - 1) % 1000) * sx::lending::kBookLoanRecordBytes;
        if (file.size() < at + sx::lending::kBookLoanRecordBytes)
            return {};
        return sx::lending::DecodeBookLoanRecord(std::string_view(file).substr(at, sx::lending::kBookLoanRecordBytes));
    }

    // History A as text (UTF-16LE lines), history B as bytes.
    UnicodeString HistoryA() const
    {
        const std::string bytes = tree.Read(sx::lending::DeskLending().files.historyA);
        UnicodeString text;
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
            text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          static_cast<unsigned char>(bytes[i + 1]) << 8);
        return text;
    }
    std::string HistoryB() const { return tree.Read(sx::lending::DeskLending().files.historyB); }

    // The library's lending counters: loans of the year, items on loan, reservations, today's loans.
    struct Counters {
        int yearLoans = 0, onLoan = 0, reservations = 0, today = 0;
        bool operator==(const Counters&) const = default;
    };
    Counters LendingCounters() const
    {
        const std::string bytes = tree.Read(sx::lending::DeskLending().files.countersFile);
        if (bytes.size() < sx::lending::kLendingCountersBytes)
            return {-1, -1, -1, -1};
        return {plat::GetI16(bytes, 0), plat::GetI16(bytes, 4), plat::GetI16(bytes, 6),
                plat::GetI16(bytes, 8 + 2 * sx::Today().dayIndex)};
    }

    // The user's count of books on loan (-1 when there is no file).
    int OnLoan(int kind, UnicodeStringView user) const
    {
        const std::string bytes = tree.Read(sx::lending::UserRemainingCountPath(kind, user));
        return bytes.size() < 2 ? -1 : plat::GetI16(bytes, 0);
    }

    UnicodeString Register() const { return tree.ReadCp932(sx::RunningMenuRegisterPath(1)); }
};

// Bytes written as hexadecimal pairs ("3a 26 35 01"), blanks ignored.
inline std::string Hex(std::string_view pairs)
{
    std::string bytes;
    int high = -1;
    for (char c : pairs) {
        const int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (v < 0)
            continue;
        if (high < 0) {
            high = v;
        } else {
            bytes += static_cast<char>(high * 16 + v);
            high = -1;
        }
    }
    return bytes;
}

} // namespace counter_form_test
