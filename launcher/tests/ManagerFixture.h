#pragma once
// Logic tests of the running-menu manager: a fresh tree with the manager's
// identity, a menu list naming a few menus, and helpers for the registers.
#include <string>

#include "common/MenuLists.h"
#include "common/RunningMenuRegister.h"
#include "common/testing/ProgramFixture.h"
#include "launcher/ManagerStartUp.h"
#include "launcher/RunningMenuView.h"
#include "platform/Encoding.h"

namespace manager_test {

class ManagerFixture : public sx::testing::ProgramFixture {
protected:
    ManagerFixture()
    {
        UseIdentity(sx::launcher::ManagerIdentity());
        tree.WriteCp932(u"\\SHELVXGYO\\SXI\\logenv41.txt", u"0,0\r\n10,起動端末管理,011111000,3\r\n");
    }
    void PutMenuList() const
    {
        tree.WriteCp932(sx::kMenuListPath, u"R4.1050,リリース\r\n"
                                           u",31,蔵書検索,sx41kensaku.exe,1,a,1,1\r\n"
                                           u",10,起動端末管理,sx41kidoutanmatu.exe,1,a,1,1\r\n"
                                           u",52,簡単貸出状況,sx41ktien.exe,1,a,1,1\r\n");
    }
    void PutRegister(int terminal, UnicodeStringView text) const
    {
        tree.WriteCp932(sx::RunningMenuRegisterPath(terminal), text);
    }
    std::string Register(int terminal) const { return tree.Read(sx::RunningMenuRegisterPath(terminal)); }
    bool Logged(UnicodeStringView part) const { return Log().find(part) != UnicodeString::npos; }
    static std::string Bytes(UnicodeStringView text) { return plat::Utf16ToCp932(text); }
};

} // namespace manager_test
