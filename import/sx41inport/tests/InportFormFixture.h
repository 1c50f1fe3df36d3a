#pragma once
// Form tests of the import: a fresh tree, the program's identity and
// command line, its boxes and file dialogs through the dialog script.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "DataDialog.h"
#include "MainForm.h"
#include "common/RunningMenuRegister.h"
#include "common/forms/testing/ProgramFormTest.h"
#include "import/InportStartUp.h"
#include "platform/Encoding.h"
#include "vcl/Vcl.h"

namespace inport_form_test {

namespace vt = vcl::testing;

class InportFormTest : public sx::testing::ProgramFormTest {
protected:
    void SetUp() override
    {
        ProgramFormTest::SetUp();
        StartAs(sx::inport::InportIdentity(), {"45"});
        tree.Write(u"\\SHELVXGYO\\SXI\\logenv41.txt", plat::Utf16ToCp932(u"0,0\r\n45,インポート,11111111,3\r\n"));
    }

    // Both forms in the program's order, the main one shown.
    TMainForm& Start()
    {
        TMainForm& form = Make<TMainForm>();
        if (vcl::Application->Terminated())
            return form;
        Make<TDataDialog>();
        vt::Show(form);
        return form;
    }

    // Kind 1, "次へ" and the file: the dialog opens and `inDialog` acts on it.
    void OpenCatalogueFile(TMainForm& form, UnicodeStringView path, std::function<void(TDataDialog&)> inDialog)
    {
        OpenFile(form, *form.L1, path, std::move(inDialog));
    }
    void OpenFile(TMainForm& form, vcl::TLabel& kind, UnicodeStringView path, std::function<void(TDataDialog&)> inDialog)
    {
        ASSERT_TRUE(vt::Click(kind));
        script.QueueFile(plat::FromUtf8(plat::ToUtf8(path)));
        script.OnModal<TDataDialog>(u"DataDialog", [inDialog](TDataDialog& dialog) {
            inDialog(dialog);
            if (dialog.Modal())
                dialog.SetModalResult(vcl::mrCancel);
        });
        ASSERT_TRUE(vt::Click(*form.Bdatanext));
    }

    // A file in the data root; the file dialog hands its system path back.
    UnicodeString PutFile(UnicodeStringView name, UnicodeStringView text) const
    {
        const UnicodeString path = u"\\" + UnicodeString(name);
        tree.Write(path, plat::Utf16ToCp932(text));
        return path;
    }

    UnicodeString Register() const { return tree.ReadCp932(sx::RunningMenuRegisterPath(0)); }
};

} // namespace inport_form_test
