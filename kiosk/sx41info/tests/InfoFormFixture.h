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
#include "kiosk/tests/KioskTreeWrites.h"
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
        sx::kiosk::testing::PutStatus(tree, n, sx::kStatusRegistered);
        ASSERT_TRUE(
            sx::kiosk::testing::PutRecord(tree, sx::ShortBookRecord, n, u",$v1,$T" + UnicodeString(title) + u",$$"));
    }
    void PutIndex(UnicodeStringView key, const std::vector<UnicodeString>& lines) const
    {
        ASSERT_TRUE(sx::kiosk::testing::PutIndex(tree, key, lines));
    }

    UnicodeString Register() const { return tree.ReadCp932(sx::RunningMenuRegisterPath(0)); }
};

} // namespace info_form_test
