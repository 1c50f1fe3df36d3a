#pragma once
// Form tests of the two class-list dialogs: the register started with three
// grades (today's school year 2026) and the data drive as its start folder,
// the dialog shown, and a class list to load from the data drive.
#include <gtest/gtest.h>

#include "common/forms/testing/ProgramFormTest.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"
#include "users/RegisterStartUp.h"
#include "vcl/Vcl.h"

namespace kuser_form_test {

template <class Dialog>
class ClassListDialogTest : public sx::testing::ProgramFormTest {
protected:
    // Returns the settings for the test to complete before it opens the dialog.
    sx::users::RegisterSettings& StartRegister()
    {
        StartAs(sx::users::UserRegisterIdentity(), {"51"});
        auto& env = sx::users::RegisterEnv();
        env.startFolder = plat::FromUtf8(tree.DataRoot().string());
        env.screen = {1280, 1024};
        env.grades = 3;
        env.entryYears = sx::users::SetEntryYears(plat::Now(), 3); // 2026, 2025, 2024
        return env;
    }
    void OpenDialog()
    {
        dialog = &Make<Dialog>();
        vcl::testing::Show(*dialog);
    }
    // The class list `name` on the data drive, in the code page schools' files use.
    void PutClassList(const char* name, UnicodeStringView text)
    {
        file = plat::FromUtf8((tree.DataRoot() / name).string());
        tree.Write(file, plat::Utf16ToCp932(text));
    }
    void Load()
    {
        script.QueueFile(file);
        ASSERT_TRUE(vcl::testing::Click(*dialog->Bfile));
    }
    // Item column, then the field of the clicked line that feeds it.
    void Map(int item, int field)
    {
        vcl::testing::ClickCell(*dialog->SGtaiou, item, 0);
        vcl::testing::ClickCell(*dialog->SGtaiou, field, 2);
    }

    Dialog* dialog = nullptr;
    UnicodeString file;
};

} // namespace kuser_form_test
