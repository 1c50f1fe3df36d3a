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
#include "common/GlobalState.h"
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
#include "platform/testing/TempTree.h"
#include "settings/sx41kkset/EasySettingsCommon.h"
#include "vcl/Vcl.h"
#include "vcl/testing/FormTest.h"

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
    static const std::vector<UnicodeString> lines{
        u"1,1,", u"2,0,", u"3,0,5,", u"4,0,10,1,1,2,3,5,6,0,0,0,0,0", u"5,0,10,1,1,1,1,2,3,5,2,7,4,0,",
        u"6,3,", u"7,1,", u"8,6,", u"9,1,", u"10,0,"};
    return lines;
}

class KksetFormTest : public vt::FormTest {
protected:
    void SetUp() override
    {
        vt::FormTest::SetUp();
        sx::InitMenuIdentity(sx::KksetIdentity());
        sx::InstallUiBridge();
        sx::ResetNewerBuildFlag();
        SetArguments({"53"});
        // Record every event of menu 53, so the log lines can be checked.
        tree.Write(u"\\SHELVXGYO\\SXI\\logenv41.txt", plat::Utf16ToCp932(u"0,0\r\n53,簡単環境設定,11111111,3\r\n"));
    }
    void TearDown() override
    {
        // The windows go first: their close steps still see the test's globals.
        vt::FormTest::TearDown();
        plat::ClearFaults();
        m_globals.Restore();
        // Not a registered global: put back by hand.
        sx::ResetNewerBuildFlag();
    }

    // The program's command line after its name.
    void SetArguments(const std::vector<std::string>& arguments)
    {
        m_args = {"sx41kkset"};
        m_args.insert(m_args.end(), arguments.begin(), arguments.end());
        m_argv.clear();
        for (std::string& a : m_args)
            m_argv.push_back(a.data());
        m_argv.push_back(nullptr);
        plat::SetCommandLine(static_cast<int>(m_args.size()), m_argv.data());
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
    UnicodeString Log() const { return tree.ReadCp932(sx::DailyLogPath(u"20260410")); }
    bool Logged(UnicodeStringView part) const { return Log().find(part) != UnicodeString::npos; }
    // Messages shown since the last ClearMessages.
    std::vector<UnicodeString> Texts() const { return script.Texts(); }

private:
    // Taken before the test changes anything; declared before the tree, so
    // it is made first.
    sx::GlobalStateSnapshot m_globals;

protected:
    plat::testing::TempTree tree;

private:
    std::vector<std::string> m_args;
    std::vector<char*> m_argv;
};

} // namespace kkset_form_test
