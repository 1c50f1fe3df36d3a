#pragma once
// The fixture of a program's form tests: the forms layer's FormTest (one
// application, the dialog script, the test's forms destroyed after it) with
// what ProgramFixture gives logic tests: a fresh data drive and drive C with
// a fixed clock, and every registered global put back after each test. It
// cannot derive from both fixtures, so it holds their parts as members.
#include <string>
#include <vector>

#include "common/GlobalState.h"
#include "common/MenuIdentity.h"
#include "platform/UnicodeString.h"
#include "platform/testing/TempTree.h"
#include "vcl/testing/FormTest.h"

namespace sx::testing {

class ProgramFormTest : public vcl::testing::FormTest {
protected:
    // Sets the identity and the program's command line ("sx41info 43"), and
    // sends the common routines' boxes and marks to the forms layer.
    void StartAs(const MenuIdentity& identity, const std::vector<std::string>& arguments);
    void TearDown() override;

    // The program's command line after its name.
    void SetArguments(const std::vector<std::string>& arguments);

    // Today's day log as text ("" when none was written); whether it holds `part`.
    UnicodeString Log() const;
    bool Logged(UnicodeStringView part) const { return Log().find(part) != UnicodeString::npos; }
    // Messages shown since the last ClearMessages.
    std::vector<UnicodeString> Texts() const { return script.Texts(); }

private:
    // Taken before the test changes anything; declared before the tree, so
    // it is made first.
    GlobalStateSnapshot m_globals;

protected:
    plat::testing::TempTree tree;

private:
    std::string m_program;
    std::vector<std::string> m_args;
    std::vector<char*> m_argv;
};

} // namespace sx::testing
