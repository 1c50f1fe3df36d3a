#pragma once
// The log viewer's tests: a fresh tree with today fixed (10 April 2026), the
// viewer's identity and log, and writers of day logs and the menu list.
#include <string>
#include <vector>

#include "common/DailyLog.h"
#include "common/testing/ProgramFixture.h"
#include "maintenance/LogViewStartUp.h"
#include "platform/FileIO.h"

namespace sx::maintenance::fixture {

class LogFixture : public sx::testing::ProgramFixture {
protected:
    LogFixture() { UseIdentity(LogViewIdentity()); }

    void WriteDayLog(UnicodeStringView name, const std::vector<UnicodeString>& lines) const
    {
        UnicodeString text;
        for (const UnicodeString& line : lines)
            text += line + u"\r\n";
        tree.WriteCp932(InFolder(name), text);
    }
    // A file of `bytes` bytes.
    void WriteSized(UnicodeStringView name, std::size_t bytes) const
    {
        tree.Write(InFolder(name), std::string(bytes, 'x'));
    }
    static UnicodeString InFolder(UnicodeStringView name)
    {
        return UnicodeString(kLogFolder) + u"\\" + UnicodeString(name);
    }
    void WriteMenuList(const std::vector<UnicodeString>& lines) const
    {
        UnicodeString text = u"V4.1,release\r\n";
        for (const UnicodeString& line : lines)
            text += line + u"\r\n";
        tree.WriteCp932(u"\\SX41\\Menu\\sx41menulist.csv", text);
    }
};

} // namespace sx::maintenance::fixture
