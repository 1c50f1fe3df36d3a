#pragma once
// A fresh data drive and drive C for one test of the easy settings program,
// with its identity, log settings that record everything, and scripted boxes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/DailyLog.h"
#include "common/LockFiles.h"
#include "common/MenuIdentity.h"
#include "common/TerminalSettings.h"
#include "common/UiHooks.h"
#include "settings/EasySettingsCommon.h"
#include "settings/EnvGrid.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "platform/testing/TempTree.h"

namespace kkset_test {

// The lines of a file as CP932 bytes, each ended by CR LF.
inline std::string FileBytes(const std::vector<UnicodeString>& lines)
{
    UnicodeString text;
    for (const UnicodeString& line : lines)
        text += line + u"\r\n";
    return plat::Utf16ToCp932(text);
}

class KksetFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedUi = sx::Ui();
        m_savedLog = sx::CurrentLogState();
        m_savedLocking = sx::Locking();
        m_savedTerminal = sx::TerminalEnv();
        sx::InitMenuIdentity(sx::KksetIdentity());
        sx::CurrentLogState() = {};
        sx::CurrentLogState().recordLevel = 3;
        sx::CurrentLogState().fieldFlags = u"011111000";
        sx::CurrentLogState().menuNumberText = u"053";
        sx::CurrentLogState().logDate = u"20260410";
        sx::Ui().messageBox = [this](UnicodeStringView text, UnicodeStringView, int) {
            boxes.emplace_back(text);
            return plat::IDOK;
        };
        state.terminalNumber = 0;
        sx::ApplyKksetLocking(state);
    }
    void TearDown() override
    {
        plat::ClearFaults();
        sx::FreeMenuIdentity();
        sx::Ui() = m_savedUi;
        sx::CurrentLogState() = m_savedLog;
        sx::Locking() = m_savedLocking;
        sx::TerminalEnv() = m_savedTerminal;
    }

    // The lock mode and wait as the system reader leaves them at start.
    void SetLocking(int mode, int wait)
    {
        state.lockMode = mode;
        state.lockWait = wait;
        sx::ApplyKksetLocking(state);
    }
    void HoldLock(UnicodeStringView name, int owner) const
    {
        tree.WriteCp932(sx::LockFilePath(name), plat::IntToStr(owner) + u"\r\n");
    }
    UnicodeString Log() const { return tree.ReadCp932(sx::DailyLogPath(u"20260410")); }

    plat::testing::TempTree tree;
    sx::EnvGrid grid;
    sx::EasySettingsState state;
    std::vector<UnicodeString> boxes;

private:
    sx::UiHooks m_savedUi;
    sx::LogState m_savedLog;
    sx::LockConfig m_savedLocking;
    sx::TerminalSettings m_savedTerminal;
};

} // namespace kkset_test
