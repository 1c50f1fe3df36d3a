#include "users/UserNumbering.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "common/testing/ProgramFixture.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "users/UserFiles.h"

namespace {

using namespace sx::users;

class UserNumberingTest : public sx::testing::ProgramFixture {
protected:
    void PutFile(UnicodeStringView folder, UnicodeStringView name,
                 UnicodeStringView text = u"3,1\r\n7,山田　花子\r\n") const
    {
        tree.WriteCp932(UnicodeString(kUserRoot) + u"\\" + UnicodeString(folder) + u"\\" + UnicodeString(name), text);
    }
    static UnicodeString Folder(UnicodeStringView name)
    {
        return UnicodeString(kUserRoot) + u"\\" + UnicodeString(name);
    }
};

TEST_F(UserNumberingTest, PrefixesFollowTheFolderAndTheSchoolNumber)
{
    EXPECT_EQ(FolderPrefix(1, u"005", u"S19"), u"100519");
    EXPECT_EQ(FolderPrefix(2, u"005", u"T00"), u"200500");
    EXPECT_EQ(FolderPrefix(2, u"500", u"T19"), u"250000");
    EXPECT_EQ(FolderPrefix(0, u"005", u"S19"), u"");
    EXPECT_EQ(FolderPrefix(1, u"005", u"S"), u"");
    EXPECT_EQ(SerialText(43), u"0043");
    EXPECT_EQ(SerialText(3000), u"3000");
}

TEST_F(UserNumberingTest, TheProposalFollowsEveryFileOfTheFolderAboveAGap)
{
    // 0010 is free, but the next number follows the highest one in use.
    for (const char16_t* name : {u"1005190001", u"1005190002", u"1005190042"})
        PutFile(u"S19", name);
    EXPECT_EQ(NextFreeSerial(Folder(u"S19"), u"100519"), 43);

    // Serials past 2999 count, and so does a file the listing would skip
    // (no name), a file of another prefix does not, nor a name that is no number.
    PutFile(u"S19", u"1005193000");
    PutFile(u"S19", u"1005193001", u"3,1\r\n");
    PutFile(u"S19", u"1005209998");
    PutFile(u"S19", u"100519300x");
    PutFile(u"S19", u"10051930020");
    EXPECT_EQ(UsedSerials(Folder(u"S19"), u"100519"), (std::vector<int>{1, 2, 42, 3000, 3001}));
    EXPECT_EQ(NextFreeSerial(Folder(u"S19"), u"100519"), 3002);

    // The folder of a new entry year does not exist yet.
    EXPECT_EQ(NextFreeSerial(Folder(u"S26"), u"100526"), 1);
}

// A folder that could not be listed proposes no serial: its numbers in use
// are not known. One not there still starts at 1.
TEST_F(UserNumberingTest, AFolderThatCannotBeListedProposesNoSerial)
{
    PutFile(u"S19", u"1005190001");
    for (const bool shareLost : {true, false}) {
        SCOPED_TRACE(shareLost ? "share lost" : "read not answered");
        if (shareLost)
            plat::SimulateShareLost(1);
        else
            plat::SimulateReadFailure(ENOTCONN);
        int err = 0;
        EXPECT_EQ(NextFreeSerial(Folder(u"S19"), u"100519", &err), kNoFreeSerial);
        EXPECT_EQ(err, ENOTCONN);
        EXPECT_TRUE(UsedSerials(Folder(u"S26"), u"100526", &err).empty());
        EXPECT_EQ(err, ENOTCONN);
        plat::ClearFaults();
    }
    int err = -1;
    EXPECT_EQ(NextFreeSerial(Folder(u"S19"), u"100519", &err), 2);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(NextFreeSerial(Folder(u"S26"), u"100526", &err), 1);
    EXPECT_EQ(err, 0);
}

TEST_F(UserNumberingTest, TheUserSavedWithSerial3000IsListedAndTheNextProposalMovesOn)
{
    PutFile(u"S19", u"1005192999", u"3,1\r\n4,1\r\n7,二九九九\r\n");
    ASSERT_EQ(NextFreeSerial(Folder(u"S19"), u"100519"), 3000);
    PutFile(u"S19", u"1005193000", u"3,1\r\n4,1\r\n7,三千\r\n");
    FolderListing listing;
    ASSERT_EQ(ListFolderUsers(u"S19", u"005", 1, listing), 0);
    EXPECT_EQ(listing.countLabel, u"2");
    EXPECT_EQ(NextFreeSerial(Folder(u"S19"), u"100519"), 3001);
}

TEST_F(UserNumberingTest, AFolderUpTo9999TakesTheLowestFreeSerialAndAFullOneNone)
{
    PutFile(u"T00", u"2005009999");
    PutFile(u"T00", u"2005000001");
    EXPECT_EQ(NextFreeSerial(Folder(u"T00"), u"200500"), 2);

    std::vector<int> all;
    for (int s = 1; s <= kMaxSerial; ++s)
        all.push_back(s);
    EXPECT_EQ(NextFreeSerial(all), kNoFreeSerial);
    all.erase(all.begin() + 4999); // serial 5000
    EXPECT_EQ(NextFreeSerial(all), 5000);
    EXPECT_EQ(NextFreeSerial(std::vector<int>{}), 1);
}

TEST_F(UserNumberingTest, UserFileExistsLooksOnlyInTheListedFolder)
{
    PutFile(u"S19", u"1005190007");
    const UnicodeString listed = Folder(u"S19") + u"\\";
    EXPECT_EQ(UserFileExists(listed, u"1005190007"), -1);
    EXPECT_EQ(UserFileExists(listed, u"1005190008"), 0);
    EXPECT_EQ(UserFileExists(Folder(u"S20") + u"\\", u"1005190007"), 0);
    // Never a path from anything but ten digits.
    EXPECT_EQ(UserFileExists(listed, u"..\\S19\\1005190007"), 0);
    EXPECT_EQ(UserFileExists(u"", u"1005190007"), 0);
}

} // namespace
