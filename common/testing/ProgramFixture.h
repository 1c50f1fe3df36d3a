#pragma once
// The fixture of every program's tests: a fresh data drive and drive C with a
// fixed clock (TempTree), scripted message boxes, and every global of the
// libraries (settings as read, lock mode, log state, start state, identity,
// dictionaries, seams) put back after each test as it was before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/GlobalState.h"
#include "common/MenuIdentity.h"
#include "platform/Process.h"
#include "platform/UnicodeString.h"
#include "platform/testing/TempTree.h"

namespace sx::testing {

struct ShownBox {
    UnicodeString text;
    UnicodeString caption;
    int flags = 0;
};

// The lock taken by another process of this PC as terminal `owner`, which is
// then killed (SIGKILL) while it holds it: a crash's leftover that this PC's
// record names. True when the lock stands so.
bool LeaveLockOfKilledProcess(UnicodeStringView lockName, int owner);

class ProgramFixture : public ::testing::Test {
protected:
    ProgramFixture();
    ~ProgramFixture() override;

    // Sets the program's identity, log settings that record every line with
    // the usual fields, and the terminal number.
    void UseIdentity(const MenuIdentity& identity);
    // The lock mode and wait as the system settings reader would leave them.
    void SetLocking(int mode, int wait);
    // A lock file held by another terminal.
    void HoldLock(UnicodeStringView lockName, int owner) const;
    bool LeaveLockOfKilledProcess(UnicodeStringView lockName, int owner) const
    {
        return testing::LeaveLockOfKilledProcess(lockName, owner);
    }
    // Today's day log as text ("" when none was written).
    UnicodeString Log() const;
    // The next message boxes answer these, in order; then IDOK (IDNO for a yes/no box).
    void Answer(std::vector<int> answers) { m_answers = std::move(answers); }

    plat::testing::TempTree tree;
    std::vector<ShownBox> boxes;              // every box shown, in order
    std::vector<plat::LaunchRecord> launches; // programs started and addresses opened

private:
    GlobalStateSnapshot m_globals;
    std::vector<int> m_answers;
};

} // namespace sx::testing
