#pragma once
// Form tests of the kiosk window: a fresh data drive and drive C, the
// kiosk's identity and command line, its message boxes through the dialog
// script, and every registered global put back after each test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MainForm.h"
#include "MypageDialog.h"
#include "SyousaiDialog.h"
#include "catalogue/HoldingsStatus.h"
#include "catalogue/KeywordIndex.h"
#include "catalogue/RecordFiles.h"
#include "common/DailyLog.h"
#include "common/MenuIdentity.h"
#include "common/ProgramStart.h"
#include "common/RunningMenuRegister.h"
#include "common/forms/UiBridge.h"
#include "kiosk/KioskReaders.h"
#include "platform/Encoding.h"
#include "platform/Process.h"
#include "vcl/Vcl.h"
#include "common/forms/testing/ProgramFormTest.h"

namespace info_form_test {

namespace vt = vcl::testing;

class InfoFormTest : public sx::testing::ProgramFormTest {
protected:
    void SetUp() override
    {
        ProgramFormTest::SetUp();
        StartAs(sx::kiosk::KioskIdentity(), {"43"});
        tree.Write(
            u"\\SHELVXGYO\\SXI\\logenv41.txt",
            plat::Utf16ToCp932(u"0,0\r\n43,インフォメーション,11111111,3\r\n50,インフォメーション,11111111,3\r\n"));
    }

    void SetArguments(const std::vector<std::string>& arguments)
    {
        ProgramFormTest::SetArguments(arguments);
        // As the entry does: the run mode decides the identity's menu number.
        sx::InitMenuIdentity(sx::kiosk::KioskIdentity(sx::kiosk::RunModeOf(sx::ReadStartParams().modeWord)));
    }

    // The main window and the dialogs in the program's order, then shown.
    TMainForm& Start()
    {
        TMainForm& form = Make<TMainForm>();
        if (vcl::Application->Terminated())
            return form;
        Make<TSyousaiDialog>();
        Make<TMypageDialog>();
        vt::Show(form);
        return form;
    }

    void PutBook(int n, UnicodeStringView title) const
    {
        const UnicodeString statusPath = sx::HoldingsFilePath(sx::RecordFileNumber(n));
        std::string status =
            tree.Exists(statusPath) ? tree.Read(statusPath) : sx::NewHoldingsFile(sx::RecordFileNumber(n));
        sx::HoldingsRecord record;
        record.accessionNumber = n;
        record.status = sx::kStatusRegistered;
        status.replace(static_cast<std::size_t>(sx::RecordSlot(n)) * 40, 40, sx::EncodeHoldingsRecord(record));
        tree.Write(statusPath, status);
        const UnicodeString path = sx::TextRecordFilePath(sx::ShortBookRecord, sx::RecordFileNumber(n));
        std::string file =
            tree.Exists(path) ? tree.Read(path) : sx::NewTextRecordFile(sx::ShortBookRecord, sx::RecordFileNumber(n));
        std::string bytes;
        sx::EncodeTextRecord(sx::ShortBookRecord, n, u",$v1,$T" + UnicodeString(title) + u",$$", bytes);
        file.replace(static_cast<std::size_t>(sx::RecordSlot(n)) * 1024, bytes.size(), bytes);
        tree.Write(path, file);
    }
    void PutIndex(UnicodeStringView key, const std::vector<UnicodeString>& lines) const
    {
        sx::KeywordIndexPlace place;
        sx::KeywordIndexPlaceOf(key, place);
        UnicodeString text;
        for (const UnicodeString& line : lines)
            text += line + u"\r\n";
        tree.WriteCp932(place.file, text);
    }

    UnicodeString Register() const { return tree.ReadCp932(sx::RunningMenuRegisterPath(0)); }
};

} // namespace info_form_test
