#pragma once
// The statistics' tests: a fresh tree with today fixed (10 April 2026, school
// year 2026), the program's identity and log, a school of three grades and
// four classes, and writers of the counter files as the desk lays them out.
#include <array>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/HoldingsStatus.h"
#include "catalogue/RecordFiles.h"
#include "common/TodayDates.h"
#include "common/testing/ProgramFixture.h"
#include "platform/ByteOrder.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"
#include "platform/testing/TempTree.h"
#include "statistics/StatisticsStartUp.h"

namespace sx::statistics::fixture {

class StatisticsFixture : public sx::testing::ProgramFixture {
protected:
    StatisticsFixture()
    {
        UseIdentity(StatisticsIdentity());
        plat::SetFixedNow(plat::testing::MakeDateTime(2026, 4, 10));
        SetStatisticsDates();
        StatisticsEnv& env = StatsEnv();
        env.schoolNumberText = u"123";
        env.schoolNumber3 = u"123";
        env.grades = 3;
        env.classes = 4;
        env.highestFileNumber = 999;
        env.countersStem = u"\\SHELVXGYO\\KASITOUKEI41\\kasi_info.";
        plat::ForceDirectories(u"\\SHELVXGYO\\KASITOUKEI41\\2026");
        plat::ForceDirectories(u"\\SHELVXDAT\\WZFLAG41");
        plat::ForceDirectories(u"\\SHELVXDAT\\ZLDATA41");
    }

    struct Cell {
        int classGroup;
        int classNumber;
        int count;
    };
    // A day statistics file of 464 bytes (or `bytes` long) below the live root.
    void WriteDay(int year, UnicodeStringView group, int dayIndex, const std::vector<Cell>& cells,
                  std::size_t bytes = 464, UnicodeStringView root = u"\\SHELVXGYO\\KASITOUKEI41") const
    {
        std::string b(464, '\0');
        int dayTotal = 0;
        for (const Cell& c : cells) {
            plat::PutI16(b, static_cast<std::size_t>(2 + (c.classGroup * 21 + c.classNumber) * 2),
                         static_cast<std::int16_t>(c.count));
            dayTotal += c.count;
        }
        plat::PutI16(b, 0, static_cast<std::int16_t>(dayTotal));
        b.resize(bytes, '\0');
        const UnicodeString folder =
            UnicodeString(root) + u"\\" + plat::IntToStr(year) + u"\\" + UnicodeString(group);
        plat::ForceDirectories(folder);
        tree.Write(folder + u"\\KASI_toukei." + plat::IntToStr(dayIndex), b);
    }

    // Book n's month counts (January first) in the year's Tbook_ file.
    void WriteBookCounts(int year, int n, const std::array<int, 12>& months,
                         UnicodeStringView root = u"\\SHELVXGYO\\KASITOUKEI41") const
    {
        const UnicodeString folder = UnicodeString(root) + u"\\" + plat::IntToStr(year);
        plat::ForceDirectories(folder);
        const UnicodeString path = folder + u"\\Tbook_" + plat::IntToStr((n - 1) / 1000);
        std::string file = tree.Read(path);
        file.resize(28000, '\0');
        for (int m = 0; m < 12; ++m)
            plat::PutI16(file, static_cast<std::size_t>(((n - 1) % 1000) * 28 + m * 2),
                         static_cast<std::int16_t>(months[static_cast<std::size_t>(m)]));
        tree.Write(path, file);
    }
    static std::array<int, 12> InMonth(int month, int count)
    {
        std::array<int, 12> m{};
        m[static_cast<std::size_t>(month - 1)] = count;
        return m;
    }

    // A holding with a short record titled `title` (no $T field when empty).
    void RegisterBook(int n, UnicodeStringView title, int status = kStatusRegistered) const
    {
        HoldingsRecord record;
        record.accessionNumber = n;
        record.status = static_cast<std::int8_t>(status);
        ASSERT_EQ(HoldingsFile().Write(n, EncodeHoldingsRecord(record)), RecordResult::Done);
        UnicodeString text = u"00," + plat::IntToStrZ(n, 6) + u",$v1";
        if (!title.empty())
            text += u",$T" + UnicodeString(title);
        text += u",$Aauthor,$$";
        ASSERT_EQ(WriteTextRecord(ShortBookRecord, n, text), 0);
    }

    // A user's year count: `group` "E", "T" or "S26"; six digits of the number.
    void WriteUserYear(int year, UnicodeStringView group, UnicodeStringView six, const std::array<int, 12>& months,
                       UnicodeStringView root = u"\\SHELVXGYO\\KASIKOZIN41") const
    {
        std::string b(32, '\0');
        for (int m = 0; m < 12; ++m)
            plat::PutI16(b, static_cast<std::size_t>(m * 2), static_cast<std::int16_t>(months[static_cast<std::size_t>(m)]));
        const UnicodeString folder =
            UnicodeString(root) + u"\\" + plat::IntToStr(year) + u"\\" + UnicodeString(group);
        plat::ForceDirectories(folder);
        tree.Write(folder + u"\\" + UnicodeString(six) + u"_nendo", b);
    }

    // A user file of CP932 lines.
    void WriteUser(UnicodeStringView folder, UnicodeStringView number, UnicodeStringView text) const
    {
        const UnicodeString dir = u"\\SHELVXGYO\\KASIDASI\\" + UnicodeString(folder);
        plat::ForceDirectories(dir);
        tree.WriteCp932(dir + u"\\" + UnicodeString(number), text);
    }
};

} // namespace sx::statistics::fixture
