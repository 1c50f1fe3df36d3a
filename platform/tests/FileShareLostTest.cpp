// The share that stops answering, as the file layer's seam makes it: at the
// nth call on the data drive, before the call or after it with its answer
// lost; and a write in place answered at its close, as sshfs answers one: a
// close the share does not answer after the write was sent leaves the write
// unknown (kErrWriteUnanswered), never "not written".
#include "platform/FileIO.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/testing/TempTree.h"

namespace {

using plat::testing::TempTree;

class FileShareLostTest : public ::testing::Test {
protected:
    void TearDown() override { plat::ClearFaults(); }
    TempTree tree;
};

TEST_F(FileShareLostTest, TheShareStopsAnsweringAtTheNthCallOnTheDataDriveAndDriveCStillAnswers)
{
    tree.Write(u"\\SHELVXGYO\\SXI\\a.txt", "a");
    ASSERT_EQ(plat::ForceDirectories(u"C:\\SX41LENV"), 0);
    const long before = plat::ShareCallsMade();
    std::string bytes;
    ASSERT_EQ(plat::ReadWholeFile(u"\\SHELVXGYO\\SXI\\a.txt", bytes), 0);
    EXPECT_EQ(plat::ShareCallsMade() - before, 1) << "one public call, one call on the share";
    ASSERT_EQ(plat::WriteWholeFile(u"C:\\SX41LENV\\c.txt", "c"), 0);
    EXPECT_EQ(plat::ShareCallsMade() - before, 1) << "drive C is no call on the share";

    plat::SimulateShareLost(2);
    EXPECT_EQ(plat::ReadWholeFile(u"\\SHELVXGYO\\SXI\\a.txt", bytes), 0);
    EXPECT_EQ(plat::WriteWholeFile(u"\\SHELVXGYO\\SXI\\b.txt", "b"), ENOTCONN);
    EXPECT_FALSE(tree.Exists(u"\\SHELVXGYO\\SXI\\b.txt")) << "a call the share did not answer acted";
    EXPECT_EQ(plat::ReadWholeFile(u"\\SHELVXGYO\\SXI\\a.txt", bytes), ENOTCONN) << "the share answers no more";
    EXPECT_EQ(plat::LookAtFile(u"\\SHELVXGYO\\SXI\\a.txt"), ENOTCONN) << "an unanswered look is no missing file";
    EXPECT_FALSE(plat::FileExists(u"\\SHELVXGYO\\SXI\\a.txt"));
    EXPECT_EQ(plat::WriteWholeFile(u"C:\\SX41LENV\\c.txt", "d"), 0);
    plat::SimulateShareLost(0);
    EXPECT_EQ(plat::LookAtFile(u"\\SHELVXGYO\\SXI\\a.txt"), 0);
    EXPECT_EQ(plat::LookAtFile(u"\\SHELVXGYO\\SXI\\none.txt"), ENOENT);
    EXPECT_EQ(plat::LookAtFile(u"\\SHELVXGYO\\SXI"), EISDIR);
}

TEST_F(FileShareLostTest, ACallWhoseAnswerIsLostActsAndFailsAllTheSame)
{
    plat::SimulateShareLost(1, true);
    EXPECT_EQ(plat::WriteWholeFile(u"\\SHELVXGYO\\SXI\\b.txt", "b"), ENOTCONN);
    EXPECT_EQ(tree.Read(u"\\SHELVXGYO\\SXI\\b.txt"), "b") << "the call acted";
    std::string bytes;
    EXPECT_EQ(plat::ReadWholeFile(u"\\SHELVXGYO\\SXI\\b.txt", bytes), ENOTCONN);
}

// The steps of a change in place: the open, the read, the write and the close.
TEST_F(FileShareLostTest, AWriteInPlaceWhoseCloseIsNotAnsweredIsUnknownNotUnwritten)
{
    const UnicodeString path = u"\\SHELVXGYO\\SXI\\r.dat";
    const auto update = [&](std::string_view value) {
        return plat::UpdateInPlace(path, true, [&](plat::InPlaceFile& file) {
            std::string old;
            if (const int err = file.ReadAt(0, 4, old); err != 0)
                return err;
            return file.WriteAt(0, value);
        });
    };
    tree.Write(path, "0000");
    const long before = plat::ShareCallsMade();
    ASSERT_EQ(update("1111"), 0);
    const long steps = plat::ShareCallsMade() - before;
    ASSERT_EQ(steps, 4);

    struct Case {
        long at;
        bool answerLost;
        int result;
        const char* holds; // what the file holds after it ("1111" written before)
    };
    const Case cases[] = {
        {1, false, ENOTCONN, "1111"},                  // the open
        {2, false, ENOTCONN, "1111"},                  // the read
        // The write meets a share that does not answer: whether it was sent
        // is not known, so neither is whether it was made.
        {3, false, plat::kErrWriteUnanswered, "1111"},
        {3, true, plat::kErrWriteUnanswered, "2222"},  // the write sent, its answer lost
        {4, false, plat::kErrWriteUnanswered, "2222"}, // the close after the write: not answered
        {4, true, plat::kErrWriteUnanswered, "2222"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("step " + std::to_string(c.at) + (c.answerLost ? ", answer lost" : ", share gone"));
        tree.Write(path, "1111");
        plat::SimulateShareLost(static_cast<int>(c.at), c.answerLost);
        EXPECT_EQ(update("2222"), c.result);
        plat::SimulateShareLost(0);
        EXPECT_EQ(tree.Read(path), c.holds);
    }
    // A write the file system answers with its own error is that error.
    tree.Write(path, "1111");
    plat::InjectWriteFault(1, ENOSPC);
    EXPECT_EQ(update("2222"), ENOSPC);
    plat::InjectWriteFault(0);
}

TEST_F(FileShareLostTest, NoAnswerIsTheLostShareAndTheIoErrorNeverAMissingOrAFullDisk)
{
    for (const int err : {ENOTCONN, ESTALE, ETIMEDOUT, ECONNABORTED, ECONNRESET, EHOSTUNREACH, ENETDOWN, EIO})
        EXPECT_TRUE(plat::NoAnswer(err)) << err;
    for (const int err : {0, ENOENT, ENOSPC, EACCES, EISDIR, plat::kErrWriteUnanswered})
        EXPECT_FALSE(plat::NoAnswer(err)) << err;
}

} // namespace
