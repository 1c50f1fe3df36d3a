// The demo tree's user name index, read by the desk's own name search: the
// tree is laid out by the real tool, then searched as F6 at the desk does.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "common/testing/ProgramFixture.h"
#include "desk/NameSearch.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/StringList.h"
#include "users/UserFiles.h"
#include "users/UserList.h"

extern char** environ;

namespace {

using sx::desk::SearchUserByName;

struct DemoUser {
    UnicodeString number, name, reading; // name and reading as key 7 holds them
    int kind = 0;
};

class DemoTreeNameIndexTest : public sx::testing::ProgramFixture {
protected:
    void SetUp() override
    {
        const char* dir = std::getenv("SHELVIX_BIN_DIR");
        const std::string tool = std::string(dir && *dir ? dir : plat::ExecutableDir()) + "/sx41demotree";
        const std::string data = tree.DataRoot().string();
        // For the fixture's own today, so the tree's pupils are this school year's.
        std::vector<std::string> args{tool, "--today", "20260410", "--", data};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        ASSERT_EQ(::posix_spawn(&pid, tool.c_str(), nullptr, nullptr, argv.data(), environ), 0) << tool;
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        plat::ResetPathCache();

        std::vector<UnicodeString> folders;
        ASSERT_EQ(plat::ListDirectory(sx::users::kUserRoot, folders, plat::EntryKind::Folders), 0);
        for (const UnicodeString& folder : folders) {
            const UnicodeString path = UnicodeString(sx::users::kUserRoot) + u"\\" + folder;
            std::vector<UnicodeString> names;
            ASSERT_EQ(plat::ListDirectory(path, names, plat::EntryKind::Files), 0);
            for (const UnicodeString& number : names) {
                sx::users::UserSummary summary;
                DemoUser u;
                u.number = number;
                u.kind = sx::users::ReadUserFile(path + u"\\" + number, folder[0] == u'T' ? 2 : 1, summary);
                std::tie(u.name, u.reading) = sx::users::SplitNameReading(summary.name);
                users.push_back(u);
            }
        }
        ASSERT_GE(users.size(), 11u) << "three pupils of each grade and two staff";
    }

    // The numbers of the result lines; a notice line fails the test.
    std::vector<UnicodeString> Found(UnicodeStringView text, UnicodeStringView filter = u"111")
    {
        std::vector<UnicodeString> results;
        const int n = SearchUserByName(text, filter, results);
        EXPECT_EQ(n, static_cast<int>(results.size()));
        std::vector<UnicodeString> numbers;
        for (const UnicodeString& line : results) {
            EXPECT_FALSE(sx::desk::IsNoticeLine(line)) << plat::ToUtf8(line);
            numbers.push_back(plat::SplitCommaText(line)[0]);
        }
        return numbers;
    }
    std::vector<UnicodeString> NumbersWhere(bool (*match)(const DemoUser&)) const
    {
        std::vector<UnicodeString> numbers;
        for (const DemoUser& u : users)
            if (match(u))
                numbers.push_back(u.number);
        std::sort(numbers.begin(), numbers.end());
        return numbers;
    }

    std::vector<DemoUser> users;
};

TEST_F(DemoTreeNameIndexTest, EveryDemoUserIsFoundByNameAndReading)
{
    EXPECT_TRUE(sx::desk::NameIndexExists()) << "the desk opens its search panel";
    for (const DemoUser& u : users) {
        SCOPED_TRACE(plat::ToUtf8(u.number + u" " + u.name));
        for (const UnicodeString& part : {u.name, u.reading}) {
            const std::size_t blank = part.find(u'\u3000');
            ASSERT_NE(blank, UnicodeString::npos) << "family and given name";
            const UnicodeString family = part.substr(0, blank), given = part.substr(blank + 1);
            for (const UnicodeString& text : {part, family + u" " + given, family, given, family + given}) {
                const std::vector<UnicodeString> found = Found(text);
                EXPECT_NE(std::find(found.begin(), found.end(), u.number), found.end()) << plat::ToUtf8(text);
            }
        }
    }
}

TEST_F(DemoTreeNameIndexTest, ASearchFindsOnlyTheUsersItNames)
{
    // A result line is the user's own: the name the desk reads from the user file.
    std::vector<UnicodeString> results;
    ASSERT_GT(SearchUserByName(u"山田　花子", u"111", results), 0);
    for (const UnicodeString& line : results)
        EXPECT_TRUE(plat::SplitCommaText(line)[1].starts_with(u"山田　花子／")) << plat::ToUtf8(line);

    const std::vector<UnicodeString> yamadaHanako =
        NumbersWhere([](const DemoUser& u) { return u.name == u"山田　花子"; });
    ASSERT_FALSE(yamadaHanako.empty());
    // Two characters from the middle of the name, across the blank.
    EXPECT_EQ(Found(u"田花"), yamadaHanako);
    EXPECT_EQ(Found(u"ダハナ"), yamadaHanako);
    // Staff only: none of the pupils; the teacher by family name.
    EXPECT_TRUE(Found(u"山田", u"010").empty());
    EXPECT_EQ(Found(u"田中", u"010"), NumbersWhere([](const DemoUser& u) { return u.name == u"田中　先生"; }));
    // No demo user has this name, nor a part of it.
    EXPECT_TRUE(Found(u"伊藤　健太").empty());
    EXPECT_TRUE(Found(u"藤").empty());
}

} // namespace
