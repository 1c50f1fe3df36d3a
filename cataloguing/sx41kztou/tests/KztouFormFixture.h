#pragma once
// Form tests of the cataloguing window: a fresh data drive and drive C with
// the settings a working PC has (school, system with locking on, terminal 2,
// log of every line), the program's identity and command line, its message
// boxes through the dialog script, programs started recorded, and every
// registered global put back after each test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MainForm.h"
#include "catalogue/BarcodeToAccession.h"
#include "catalogue/HoldingsStatus.h"
#include "catalogue/RecordFiles.h"
#include "catalogue/Registration.h"
#include "common/BuildCheck.h"
#include "cataloguing/KztouSettings.h"
#include "common/DailyLog.h"
#include "common/LockFiles.h"
#include "common/RunningMenuRegister.h"
#include "common/forms/testing/ProgramFormTest.h"
#include "platform/Encoding.h"
#include "platform/Process.h"
#include "settings/TerminalFilesStore.h"
#include "vcl/Vcl.h"
#include "vcl/testing/Driver.h"

namespace kztou_form_test {

namespace vt = vcl::testing;

inline constexpr int kTerminal = 2;
inline constexpr const char16_t* kSchoolPath = u"\\SHELVXGYO\\SXI\\school41.txt";
inline constexpr const char16_t* kSystemPath = u"\\SHELVXGYO\\SXI\\wsysenv41.txt";
// Lock mode 3 (per-book locks), wait 1 s; standard 10-digit codes; the maker's
// web service and the build check off.
inline constexpr const char16_t* kSystemLines = u"3,3,1\r\n4,0,10,1,1,2,3,5,6,0,0\r\n6,3\r\n7,1\r\n9,1\r\n10,0\r\n";
// No look-up panel, no missing-data question, no fill-in: the basic road.
inline constexpr const char16_t* kTerminalLines =
    u"1,0\r\n2,0\r\n3,0\r\n4,1\r\n5,0\r\n6,0\r\n7,0\r\n8,11\r\n9,3\r\n10,2\r\n11,1\r\n";

class KztouFormTest : public sx::testing::ProgramFormTest {
protected:
    void SetUp() override
    {
        ProgramFormTest::SetUp();
        StartAs(sx::cataloguing::KztouIdentity(), {"48"});
        tree.WriteCp932(u"\\SHELVXGYO\\SXI\\logenv41.txt", u"0,0\r\n48,簡単書誌登録,111111111,9\r\n");
        tree.WriteCp932(u"C:\\SX41LENV\\wtanmatu.txt", u"1,2\r\n4,0\r\n");
        tree.WriteCp932(kSchoolPath, u"1,1\r\n2,テスト小学校\r\n");
        tree.WriteCp932(kSystemPath, kSystemLines);
        tree.WriteCp932(sx::kCatalogTerminalPath, kTerminalLines);
        plat::SetLaunchRecorder(&launches, 0);
    }

    void TearDown() override
    {
        plat::SetLaunchRecorder(nullptr);
        ProgramFormTest::TearDown();
    }

    // The window made and shown as the program does.
    TMainForm& Start()
    {
        TMainForm& form = Make<TMainForm>();
        vt::Show(form);
        return form;
    }

    UnicodeString RunningRegister() const { return tree.ReadCp932(sx::RunningMenuRegisterPath(kTerminal)); }
    UnicodeString LockHolder(int n) const { return tree.ReadCp932(sx::LockFilePath(u"ZN" + plat::IntToStr(n))); }
    bool BookLocked(int n) const { return tree.Exists(sx::LockFilePath(u"ZN" + plat::IntToStr(n))); }

    // Record n as registered: its status, full and short record texts.
    void PutRecord(int n, UnicodeStringView fullFields, UnicodeStringView shortFields,
                   int statusCode = sx::kStatusRegistered) const
    {
        const int file = sx::RecordFileNumber(n);
        const UnicodeString statusPath = sx::HoldingsFilePath(file);
        std::string status = tree.Exists(statusPath) ? tree.Read(statusPath) : sx::NewHoldingsFile(file);
        sx::HoldingsRecord record;
        record.accessionNumber = n;
        record.status = static_cast<std::int8_t>(statusCode);
        status.replace(static_cast<std::size_t>(sx::RecordSlot(n)) * 40, 40, sx::EncodeHoldingsRecord(record));
        tree.Write(statusPath, status);
        PutText(sx::BookMasterRecord, n, fullFields);
        PutText(sx::ShortBookRecord, n, shortFields);
    }
    void PutText(const sx::TextRecordFormat& format, int n, UnicodeStringView fields) const
    {
        const UnicodeString path = sx::TextRecordFilePath(format, sx::RecordFileNumber(n));
        std::string file = tree.Exists(path) ? tree.Read(path) : sx::NewTextRecordFile(format, sx::RecordFileNumber(n));
        std::string bytes;
        const UnicodeString text = u",$v" + plat::IntToStr(n) + UnicodeString(fields) + u",$$";
        EXPECT_TRUE(sx::EncodeTextRecord(format, n, text, bytes));
        file.replace(static_cast<std::size_t>(sx::RecordSlot(n)) * static_cast<std::size_t>(format.Bytes()),
                     bytes.size(), bytes);
        tree.Write(path, file);
    }
    // The stored text of record n ("" when none).
    UnicodeString StoredText(const sx::TextRecordFormat& format, int n) const
    {
        UnicodeString text;
        return sx::ReadTextRecord(format, n, text) == 1 ? text : UnicodeString();
    }
    int StoredStatus(int n) const
    {
        sx::HoldingsRecord record;
        return sx::ReadHoldingsStatus(n, record) == 1 ? record.status : 0;
    }

    // Takes a number as a scanner would.
    void Scan(TMainForm& form, UnicodeStringView code) { vt::Type(*form.Eznum, UnicodeString(code) + u"\r"); }

    std::vector<plat::LaunchRecord> launches;
};

} // namespace kztou_form_test
