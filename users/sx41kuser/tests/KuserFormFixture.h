#pragma once
// Form tests of the user register: a fresh data drive and drive C with the
// settings a school of number 5 with three grades has (lock mode 0, web use
// and the build check off), the register's identity and "51" as its command
// line, programs started recorded instead of run, its message boxes through
// the dialog script, and every registered global put back after each test.
// Today is 2026-04-10: the entry years are 2026 (S26, grade 1), 2025 and 2024.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HelpDialog.h"
#include "MainForm.h"
#include "common/RunningMenuRegister.h"
#include "common/forms/testing/ProgramFormTest.h"
#include "platform/Process.h"
#include "users/RegisterStartUp.h"
#include "users/UserFiles.h"
#include "vcl/Vcl.h"
#include "vcl/testing/Driver.h"

namespace kuser_form_test {

namespace vt = vcl::testing;

class KuserFormTest : public sx::testing::ProgramFormTest {
protected:
    void SetUp() override
    {
        ProgramFormTest::SetUp();
        StartAs(sx::users::UserRegisterIdentity(), {"51"});
        plat::SetLaunchRecorder(&launches);
        tree.WriteCp932(u"\\SHELVXGYO\\SXI\\logenv41.txt", u"0,0\r\n51,簡単利用者登録,11111111,3\r\n");
        tree.WriteCp932(u"C:\\SX41LENV\\wtanmatu.txt", u"1,0\r\n4,0\r\n9,0\r\n");
        tree.WriteCp932(u"\\SHELVXGYO\\SXI\\school41.txt", u"1,5\r\n2,しぇるびっくす小学校\r\n3,3\r\n4,4\r\n5,40\r\n");
        SetSystem(u"3,0,5\r\n5,0,10,1,1,1,1,2,3,5,2,7,4\r\n7,1\r\n9,1\r\n10,0\r\n");
        tree.WriteCp932(u"\\SHELVXGYO\\SXI\\kyouka.csv", u"1,国語\r\n2,数学\r\n");
    }

    void TearDown() override
    {
        plat::SetLaunchRecorder(nullptr);
        ProgramFormTest::TearDown();
    }

    void SetSystem(UnicodeStringView text) const { tree.WriteCp932(u"\\SHELVXGYO\\SXI\\wsysenv41.txt", text); }

    // The main window (and the help window) as the entry makes them, then shown.
    TMainForm& Start()
    {
        TMainForm& form = Make<TMainForm>();
        if (vcl::Application->Terminated())
            return form;
        Make<THelpDialog>();
        vt::Show(form);
        return form;
    }

    static UnicodeString UserPath(UnicodeStringView folder, UnicodeStringView number)
    {
        return UnicodeString(sx::users::kUserRoot) + u"\\" + UnicodeString(folder) + u"\\" + UnicodeString(number);
    }
    void PutUser(UnicodeStringView folder, UnicodeStringView number, UnicodeStringView text) const
    {
        tree.WriteCp932(UserPath(folder, number), text);
    }
    UnicodeString User(UnicodeStringView folder, UnicodeStringView number) const
    {
        return tree.ReadCp932(UserPath(folder, number));
    }
    // A pupil file as the register writes it.
    void PutPupil(UnicodeStringView folder, UnicodeStringView number, int grade, int klass, int seat,
                  UnicodeStringView name) const
    {
        const UnicodeString g = plat::IntToStr(grade), c = plat::IntToStr(klass), s = plat::IntToStr(seat);
        PutUser(folder, number,
                u"0,1,通常\r\n1," + UnicodeString(number) + u"\r\n2,0\r\n3,1\r\n4," + g + u"\r\n5," + c + u"\r\n6," +
                    s + u"\r\n7," + UnicodeString(name) + u"\r\n" + plat::IntToStr(10 + grade) + u"," + c + u"," + s +
                    u"\r\n");
    }

    // Chooses the folder item of the folder list that begins with `folder`.
    bool ChooseFolder(TMainForm& form, UnicodeStringView folder)
    {
        const std::vector<UnicodeString>& items = form.LBtouroku->Items().Lines();
        for (std::size_t i = 0; i < items.size(); ++i)
            if (plat::StartsWith(items[i], folder))
                return vt::Choose(*form.LBtouroku, static_cast<int>(i));
        ADD_FAILURE() << "no folder item " << plat::ToUtf8(folder);
        return false;
    }
    static std::vector<UnicodeString> Shown(TMainForm& form) { return form.LBtourokuuser->Items().Lines(); }

    UnicodeString Register() const { return tree.ReadCp932(sx::RunningMenuRegisterPath(0)); }

    std::vector<plat::LaunchRecord> launches;
};

} // namespace kuser_form_test
