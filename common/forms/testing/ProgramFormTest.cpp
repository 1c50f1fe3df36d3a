/*
 * Lets a form test run as a given program: StartAs sets the identity and the box routing, then
 * builds the command line from the program's name and arguments.
 */
#include "common/forms/testing/ProgramFormTest.h"

#include "common/DailyLog.h"
#include "common/forms/UiBridge.h"
#include "platform/FileIO.h"
#include "platform/Process.h"

namespace sx::testing {

void ProgramFormTest::StartAs(const MenuIdentity& identity, const std::vector<std::string>& arguments)
{
    InitMenuIdentity(identity);
    InstallUiBridge();
    // Set before SetArguments, which puts it first in the command line.
    m_program = plat::ToUtf8(identity.programFile);
    SetArguments(arguments);
}

void ProgramFormTest::TearDown()
{
    // The windows go first: their close steps still see the test's globals.
    vcl::testing::FormTest::TearDown();
    plat::ClearFaults();
    m_globals.Restore();
}

void ProgramFormTest::SetArguments(const std::vector<std::string>& arguments)
{
    m_args = {m_program};
    m_args.insert(m_args.end(), arguments.begin(), arguments.end());
    m_argv.clear();
    // Pointers are taken only once m_args is complete, since an insert could move its strings.
    // Both vectors are members because the pointers must outlast this call.
    for (std::string& a : m_args)
        m_argv.push_back(a.data());
    m_argv.push_back(nullptr);
    plat::SetCommandLine(static_cast<int>(m_args.size()), m_argv.data());
}

UnicodeString ProgramFormTest::Log() const
{
    return tree.ReadCp932(DailyLogPath(plat::IntToStr(plat::Now().YyyyMmDd())));
}

} // namespace sx::testing
