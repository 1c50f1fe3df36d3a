#pragma once
// Logic tests of the launcher: a fresh tree, the launcher's identity, log
// settings that record every line with the usual fields.
#include <string>

#include "common/DailyLog.h"
#include "common/MenuLists.h"
#include "common/SchoolSettings.h"
#include "common/SystemSettings.h"
#include "common/TerminalSettings.h"
#include "common/testing/ProgramFixture.h"
#include "launcher/LauncherSettings.h"
#include "platform/Encoding.h"

namespace launcher_test {

class LauncherFixture : public sx::testing::ProgramFixture {
protected:
    LauncherFixture()
    {
        UseIdentity(sx::launcher::LauncherIdentity());
        sx::CurrentLogState().menuNumberText = plat::IntToStr(sx::launcher::kLauncherMenu); // as the log settings' reader writes it
        tree.WriteCp932(u"\\SHELVXGYO\\SXI\\logenv41.txt", u"0,0\r\n1,簡単起動メニュー,011111000,3\r\n");
    }
    bool Logged(UnicodeStringView part) const { return Log().find(part) != UnicodeString::npos; }
    // The bytes of a CP932 file of these lines, each ended by CR LF.
    static std::string Lines(std::initializer_list<const char16_t*> lines)
    {
        UnicodeString text;
        for (const char16_t* line : lines)
            text += UnicodeString(line) + u"\r\n";
        return plat::Utf16ToCp932(text);
    }
};

} // namespace launcher_test
