#pragma once
// Form tests of the easy settings window: a fresh data drive and drive C, the
// program's identity and command line, its message boxes through the dialog
// script, and every registered global put back after each test. A form test
// derives from the forms layer's FormTest, so the program fixture's parts
// are held here as members rather than inherited: the snapshot of the
// globals and the temporary tree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MainForm.h"
#include "common/BuildCheck.h"
#include "common/DailyLog.h"
#include "common/LockFiles.h"
#include "common/MenuIdentity.h"
#include "common/ProgramStart.h"
#include "common/RunningMenuRegister.h"
#include "common/TerminalSettings.h"
#include "common/UiHooks.h"
#include "common/forms/UiBridge.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "platform/Process.h"
#include "settings/sx41kkset/EasySettingsCommon.h"
#include "vcl/Vcl.h"
#include "common/forms/testing/ProgramFormTest.h"

namespace kkset_form_test {

namespace vt = vcl::testing;

// The lines as CP932 bytes, each ended by CR LF.
inline std::string Bytes(const std::vector<UnicodeString>& lines)
{
    UnicodeString text;
    for (const UnicodeString& line : lines)
        text += line + u"\r\n";
    return plat::Utf16ToCp932(text);
}

inline const std::vector<UnicodeString>& DefaultSystemLines()
{
    static const std::vector<UnicodeString> lines{u"1,1,",
                                                  u"2,0,",
                                                  u"3,0,5,",
                                                  u"4,0,10,1,1,2,3,5,6,0,0,0,0,0",
                                                  u"5,0,10,1,1,1,1,2,3,5,2,7,4,0,",
                                                  u"6,3,",
                                                  u"7,1,",
                                                  u"8,6,",
                                                  u"9,1,",
                                                  u"10,0,"};
    return lines;
}

class KksetFormTest : public sx::testing::ProgramFormTest {
protected:
    void SetUp() override
    {
        ProgramFormTest::SetUp();
        StartAs(sx::KksetIdentity(), {"53"});
        // Record every event of menu 53, so the log lines can be checked.
        tree.Write(u"\\SHELVXGYO\\SXI\\logenv41.txt", plat::Utf16ToCp932(u"0,0\r\n53,簡単環境設定,11111111,3\r\n"));
    }

    // Creates the window (its start-up runs) and shows it as the program would.
    TMainForm& Start()
    {
        TMainForm& form = Make<TMainForm>();
        if (!vcl::Application->Terminated())
            vt::Show(form);
        return form;
    }
    // A started window whose start-up boxes are forgotten.
    TMainForm& StartQuietly()
    {
        TMainForm& form = Start();
        script.ClearMessages();
        return form;
    }

    void WriteSystem(const std::vector<UnicodeString>& lines) const
    {
        tree.Write(sx::kSystemSettingsPath, Bytes(lines));
    }
    std::string System() const { return tree.Read(sx::kSystemSettingsPath); }
};

} // namespace kkset_form_test
