#pragma once
// The desk as its menu 49 starts it, on a generated lending tree: for tests
// that drive a started desk.
#include <gtest/gtest.h>

#include "common/MenuLogin.h"
#include "desk/CounterStartUp.h"
#include "lending/tools/LendingTree.h"
#include "platform/Process.h"

namespace sx::desk::testing {

inline void StartDeskOnTree(const lending::LendingTreeSize& size)
{
    EXPECT_EQ(lending::MakeLendingTree(size), 0);
    static char name[] = "sx41kcounter";
    static char menu[] = "49";
    static char* argv[] = {name, menu, nullptr};
    plat::SetCommandLine(2, argv);
    MenuLogin login;
    EXPECT_EQ(CounterStartUp(login, {}).outcome, CounterStartOutcome::Run);
}

} // namespace sx::desk::testing
