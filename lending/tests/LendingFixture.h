#pragma once
// The desk's lending tests: a fresh tree with today fixed, the desk's
// identity and log, terminal 1, and the lending folders of the school year.
#include <filesystem>
#include <set>
#include <string>

#include "common/LockFiles.h"
#include "common/MenuIdentity.h"
#include "common/SchoolSettings.h"
#include "common/TerminalSettings.h"
#include "common/TodayDates.h"
#include "common/testing/ProgramFixture.h"
#include "lending/DeskLending.h"
#include "lending/tools/LendingTree.h"
#include "platform/Clock.h"
#include "platform/Encoding.h"

namespace sx::lending::fixture {

class LendingFixture : public sx::testing::ProgramFixture {
protected:
    LendingFixture() { StartOn(2026, 4, 10); }

    // The desk started on that day: today's dates and the lending folders.
    void StartOn(int year, int month, int day)
    {
        // The day first: the log is the file of the day the identity is taken on.
        plat::SetFixedNow(plat::testing::MakeDateTime(year, month, day));
        UseIdentity(MakeIdentity(u"sx41kcounter", 80, u"2019/06/27", u"簡単カウンター"));
        TerminalEnv().terminalNumber = 1;
        SetTodayDates(3);
        PrepareDeskLending();
    }

    // Every file and folder below the data drive and drive C, relative.
    std::set<std::string> Snapshot() const
    {
        std::set<std::string> names;
        for (const auto& root : {tree.DataRoot(), tree.DriveC()})
            for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
                names.insert(std::filesystem::relative(entry.path(), root.parent_path()).string());
        return names;
    }

    static std::string Cp932(UnicodeStringView text) { return plat::Utf16ToCp932(text); }
};

// Bytes written as hexadecimal pairs ("3a 26 35 01"), blanks ignored.
inline std::string Hex(std::string_view pairs)
{
    std::string bytes;
    int high = -1;
    for (char c : pairs) {
        const int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (v < 0)
            continue;
        if (high < 0) {
            high = v;
        } else {
            bytes += static_cast<char>(high * 16 + v);
            high = -1;
        }
    }
    return bytes;
}

} // namespace sx::lending::fixture
