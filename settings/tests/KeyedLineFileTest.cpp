/*
 * Drives `KeyedLineFile` against real files in a temporary tree and compares bytes, not only
 * parsed fields. Most tests write raw bytes, read them, change a field or line in memory, then
 * check `Bytes()` and what `Write` put on the drive. The rest go through the static `Update`,
 * which takes the lock, reads, runs a callback and writes in one call. Refusals are checked from
 * both sides: the returned code, and a file or snapshot that is the same as before. Locking has to
 * be set up with `SetLocking` before a foreign lock file can matter.
 */
#include "settings/KeyedLineFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "common/LockFiles.h"
#include "common/UiHooks.h"
#include "common/testing/ProgramFixture.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "platform/MessageFlags.h"
#include "settings/tests/UnreadableFiles.h"

namespace {

using settings_test::Unreadable;

constexpr const char16_t* kPath = u"\\SHELVXGYO\\SXI\\keyed.txt";
constexpr const char16_t* kLock = u"keyed";

std::string Cp932(UnicodeStringView text)
{
    return plat::Utf16ToCp932(text);
}

// A file as other programs and hands leave it: a comment, an unknown key, a
// quoted field, LF and CR endings among the CR LF ones, a byte that is no
// CP932 character, and a last line without an end.
const std::string kMixed = Cp932(u"; 端末ごとに変えないこと\r\n1,1,\r\n3,0,5,\n") + "77,\x81\xff,x\r\n" +
                           Cp932(u"2,\"学校 図書館\",0\r8,6,\r\n9,1,");

class KeyedLineFileTest : public sx::testing::ProgramFixture {
protected:
    std::string File() const { return tree.Read(kPath); }
    // Gives the text only when exactly one box was shown. With none or several it returns a text
    // such as "<2 boxes>", so a failed comparison tells the count instead of reading past the
    // vector.
    UnicodeString OnlyBox() const
    {
        return boxes.size() == 1 ? boxes[0].text : u"<" + plat::IntToStr(int(boxes.size())) + u" boxes>";
    }
};

TEST_F(KeyedLineFileTest, ALineChangedAloneLeavesEveryOtherLineByteForByte)
{
    tree.Write(kPath, kMixed);
    sx::KeyedLineFile file(kPath);
    ASSERT_EQ(file.Read(), sx::SettingsFileState::Read);
    // Seven lines: the comment, keys 1, 3, 77, 2 and 8, and the last one without an end. Count
    // therefore takes in lines that carry no key, and the lone CR after key 2 does split it from
    // key 8.
    EXPECT_EQ(file.Count(), 7);
    EXPECT_EQ(file.Field(2, 1), u"学校 図書館");

    // Only the 6 of key 8 turns into 5. The LF after key 3, the CR after key 2, the odd bytes of
    // key 77 and the missing end after key 9 must all come back as they were.
    file.SetField(8, 1, u"5");
    EXPECT_EQ(file.Bytes(), Cp932(u"; 端末ごとに変えないこと\r\n1,1,\r\n3,0,5,\n") + "77,\x81\xff,x\r\n" +
                                Cp932(u"2,\"学校 図書館\",0\r8,5,\r\n9,1,"));
    ASSERT_EQ(file.Write(sx::SettingsLock::None()), 0);
    EXPECT_EQ(File(), file.Bytes());

    // A field nobody changed in value leaves its line as it was.
    sx::KeyedLineFile again(kPath);
    ASSERT_EQ(again.Read(), sx::SettingsFileState::Read);
    // Field 2 of key 3 already holds 5. Had the line been rebuilt, its LF would have become CR LF
    // and the comparison below would fail.
    again.SetField(3, 2, u"5");
    EXPECT_EQ(again.Bytes(), File());
}

TEST_F(KeyedLineFileTest, ChangedAndAddedLinesEndWithCrLf)
{
    tree.Write(kPath, kMixed);
    sx::KeyedLineFile file(kPath);
    ASSERT_EQ(file.Read(), sx::SettingsFileState::Read);
    file.SetField(3, 1, u"2");    // an LF line
    file.SetField(2, 2, u"1");    // a CR line; its quoted field keeps its blank
    // Fields 1 and 2 were never given, so they are filled in empty and the line becomes
    // 12,,,"a,b". The former last line, 9,1, had no end and must get CR LF first, or the new line
    // would run on behind it.
    file.SetField(12, 3, u"a,b"); // no such key: appended, the comma quoted
    EXPECT_EQ(file.Bytes(), Cp932(u"; 端末ごとに変えないこと\r\n1,1,\r\n3,2,5,\r\n") + "77,\x81\xff,x\r\n" +
                                Cp932(u"2,\"学校 図書館\",1\r\n8,6,\r\n9,1,\r\n12,,,\"a,b\"\r\n"));

    // Constructed before the write but read after it, so what it holds comes from the saved file
    // and not from `file`.
    sx::KeyedLineFile written(kPath);
    ASSERT_EQ(file.Write(sx::SettingsLock::None()), 0);
    ASSERT_EQ(written.Read(), sx::SettingsFileState::Read);
    EXPECT_EQ(written.Fields(12), (std::vector<UnicodeString>{u"12", u"", u"", u"a,b"}));
    EXPECT_EQ(written.Field(2, 1), u"学校 図書館");
}

TEST_F(KeyedLineFileTest, ALaterLineWinsOnReadingAndEveryLineOfTheKeyIsSet)
{
    tree.Write(kPath, "4,1\r\n5,0\r\n4,2\r\n");
    sx::KeyedLineFile file(kPath);
    ASSERT_EQ(file.Read(), sx::SettingsFileState::Read);
    // Key 4 stands twice, with 1 and then 2, and the later line decides what is read.
    EXPECT_EQ(file.Field(4, 1), u"2");
    EXPECT_TRUE(file.Has(5));
    EXPECT_FALSE(file.Has(6));
    // An absent key reads as an empty text, the same as an empty field would, so `Has` is the way
    // to tell them apart.
    EXPECT_EQ(file.Field(6, 1), u"");

    // Both lines of key 4 get the 7. Changing only the first would have no effect on reading,
    // because the later line wins.
    file.SetField(4, 1, u"7");
    EXPECT_EQ(file.Bytes(), "4,7\r\n5,0\r\n4,7\r\n");
    file.SetLine(4, u"4,9"); // the first line of the key only
    file.SetLine(6, u"6,1"); // none yet: appended
    EXPECT_EQ(file.Bytes(), "4,9\r\n5,0\r\n4,7\r\n6,1\r\n");
    // Removes both lines of key 4, the 4,9 and the 4,7, while the other keys keep their order.
    file.RemoveKey(4);
    EXPECT_EQ(file.Bytes(), "5,0\r\n6,1\r\n");
}

TEST_F(KeyedLineFileTest, AMissingFileGetsItsDefaultsOnlyWhenTheNameDoesNotExist)
{
    const std::vector<UnicodeString> defaults{u"1,0", u"2,学校名未入力"};
    sx::KeyedLineFile file(kPath);
    bool created = false;
    // One call covers both cases: it writes the defaults, reports that through `created`, and
    // leaves the object filled, so `Field` works without a further `Read`.
    ASSERT_EQ(file.ReadOrCreate(defaults, &created), sx::SettingsFileState::Read);
    EXPECT_TRUE(created);
    EXPECT_EQ(File(), Cp932(u"1,0\r\n2,学校名未入力\r\n"));
    EXPECT_EQ(file.Field(2, 1), u"学校名未入力");

    // Read, not created again.
    tree.Write(kPath, "1,4\n");
    ASSERT_EQ(file.ReadOrCreate(defaults, &created), sx::SettingsFileState::Read);
    EXPECT_FALSE(created);
    EXPECT_EQ(File(), "1,4\n");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(KeyedLineFileTest, ANameThatCannotBeReadIsNeverMissingNorWrittenOver)
{
    for (Unreadable kind : settings_test::UnreadableKinds()) {
        SCOPED_TRACE(settings_test::NameOf(kind));
        ASSERT_TRUE(settings_test::MakeUnreadable(kPath, kind));
        const std::string before = settings_test::Snapshot(kPath);
        boxes.clear();

        sx::KeyedLineFile file(kPath);
        // Starts as true so that the check below proves the call sets it to false, rather than
        // leaving it alone.
        bool created = true;
        EXPECT_EQ(file.ReadOrCreate({u"1,0"}, &created), sx::SettingsFileState::Unreadable);
        EXPECT_FALSE(created);
        EXPECT_NE(file.Error(), 0);
        // ENOENT would mean that the name does not exist, which is the one case in which defaults
        // may be written. Any other error must keep the file from being created.
        EXPECT_NE(file.Error(), ENOENT);
        EXPECT_EQ(file.Count(), 0);
        EXPECT_TRUE(plat::StartsWith(OnlyBox(), u"ファイル \"\\SHELVXGYO\\SXI\\keyed.txt\" を開けません。\n"))
            << plat::ToUtf8(OnlyBox());

        // Neither the page's rewrite nor an update replaces it.
        file.Replace(std::vector<UnicodeString>{u"1,9"});
        // The object remembers the failed read. Even with new lines put in by `Replace`, `Write`
        // answers with that same error and leaves the name as it is.
        EXPECT_EQ(file.Write(sx::SettingsLock::None()), file.Error());
        EXPECT_EQ(sx::KeyedLineFile::Update(kPath, sx::SettingsLock::None(),
                                            [](sx::KeyedLineFile& f) { f.SetField(1, 1, u"9"); }),
                  file.Error());
        EXPECT_EQ(settings_test::Snapshot(kPath), before);
    }
}

TEST_F(KeyedLineFileTest, AFileThatTurnedUnreadableSinceItWasReadIsNotReplaced)
{
    tree.Write(kPath, "1,1\r\n");
    sx::KeyedLineFile file(kPath);
    ASSERT_EQ(file.Read(), sx::SettingsFileState::Read);
    // The read above succeeded, so the object holds no error. Only a check made by `Write` itself
    // can notice that the name has since become a dangling link.
    ASSERT_TRUE(settings_test::MakeUnreadable(kPath, Unreadable::DanglingLink));
    const std::string before = settings_test::Snapshot(kPath);
    file.SetField(1, 1, u"2");
    EXPECT_NE(file.Write(sx::SettingsLock::None()), 0);
    EXPECT_EQ(settings_test::Snapshot(kPath), before);
}

TEST_F(KeyedLineFileTest, AnUpdateOfAFileThatCannotBeReadTellsItOnceItsLockIsLetGo)
{
    tree.Write(kPath, "1,1\r\n");
    ASSERT_TRUE(settings_test::MakeUnreadable(kPath, Unreadable::DanglingLink));
    const std::string before = settings_test::Snapshot(kPath);
    SetLocking(3, 1);
    // True until the hook says otherwise, so the test also fails if the box never comes up.
    bool lockStoodAtTheBox = true;
    int shown = 0;
    // Replaces the fixture's recording hook, because the lock file has to be looked at while the
    // box is up. Afterwards it would be too late to tell the order of the two.
    sx::Ui().messageBox = [&](UnicodeStringView, UnicodeStringView, int) {
        ++shown;
        lockStoodAtTheBox = plat::FileExists(sx::LockFilePath(kLock));
        return int(plat::IDOK);
    };
    bool changed = false;
    EXPECT_NE(sx::KeyedLineFile::Update(kPath, {kLock, 2, true}, [&](sx::KeyedLineFile&) { changed = true; }), 0);
    EXPECT_FALSE(changed);
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(lockStoodAtTheBox) << "another PC would wait behind the box";
    EXPECT_FALSE(plat::FileExists(sx::LockFilePath(kLock)));
    EXPECT_EQ(settings_test::Snapshot(kPath), before);
}

TEST_F(KeyedLineFileTest, AForeignLockChangesNothing)
{
    tree.Write(kPath, "1,1,\r\n8,6,\r\n");
    SetLocking(3, 1);
    // The lock file now holds 4 as its owner. It must still hold 4 at the end, since a refused
    // writer may not take over or delete another terminal's lock.
    HoldLock(kLock, 4);
    const sx::SettingsLock lock{kLock, 2, true};

    sx::KeyedLineFile file(kPath);
    ASSERT_EQ(file.Read(), sx::SettingsFileState::Read);
    file.SetField(8, 1, u"5");
    // The refusal leaves the changed field in memory, which is why the write without a lock
    // further down can still save 8,5.
    EXPECT_EQ(file.Write(lock), sx::kSettingsLockRefused);
    bool changed = false;
    EXPECT_EQ(sx::KeyedLineFile::Update(kPath, lock, [&](sx::KeyedLineFile&) { changed = true; }),
              sx::kSettingsLockRefused);
    EXPECT_FALSE(changed);
    EXPECT_EQ(File(), "1,1,\r\n8,6,\r\n");
    EXPECT_EQ(tree.ReadCp932(sx::LockFilePath(kLock)), u"4\r\n");

    // The lock mode asks for no lock: the lock file is neither looked at nor touched.
    EXPECT_EQ(file.Write({kLock, 2, false}), 0);
    EXPECT_EQ(File(), "1,1,\r\n8,5,\r\n");
    EXPECT_EQ(tree.ReadCp932(sx::LockFilePath(kLock)), u"4\r\n");
}

TEST_F(KeyedLineFileTest, AnUpdateReadsUnderTheLockSoAnotherPCsLineStays)
{
    SetLocking(3, 1);
    tree.Write(kPath, "1,1,\r\n8,6,\r\n");
    // Holds the state from before the other PC's change. Writing this object back whole would
    // return key 1 from 0 to 1, so the update reads the file again instead.
    sx::KeyedLineFile page(kPath);
    ASSERT_EQ(page.Read(), sx::SettingsFileState::Read);
    tree.Write(kPath, "1,0,\r\n8,6,\r\n"); // another PC, after this one read

    EXPECT_EQ(sx::KeyedLineFile::Update(kPath, {kLock, 2, true}, [](sx::KeyedLineFile& f) { f.SetLine(8, u"8,9"); }),
              0);
    EXPECT_EQ(File(), "1,0,\r\n8,9\r\n");
    EXPECT_FALSE(tree.Exists(sx::LockFilePath(kLock)));

    // A file the update needs is not made up.
    plat::DeleteFile(kPath);
    // Without default lines a missing file is an error, and the empty callback must not lead to a
    // new file.
    EXPECT_EQ(sx::KeyedLineFile::Update(kPath, {kLock, 2, true}, [](sx::KeyedLineFile&) {}), sx::kSettingsFileMissing);
    EXPECT_FALSE(tree.Exists(kPath));
    const std::vector<UnicodeString> defaults{u"1,1,"};
    // With defaults the file starts as 1,1, and the callback then works on it. Key 8 is not among
    // them, so `SetField` appends 8,5.
    EXPECT_EQ(sx::KeyedLineFile::Update(
                  kPath, {kLock, 2, true}, [](sx::KeyedLineFile& f) { f.SetField(8, 1, u"5"); }, &defaults),
              0);
    EXPECT_EQ(File(), "1,1,\r\n8,5\r\n");
}

TEST_F(KeyedLineFileTest, AFailedWriteKeepsTheOldFileAndReleasesTheLock)
{
    SetLocking(3, 1);
    tree.Write(kPath, "1,1\r\n");
    sx::KeyedLineFile file(kPath);
    ASSERT_EQ(file.Read(), sx::SettingsFileState::Read);
    file.SetField(1, 1, u"2");
    // Counting writes from here, a fault on the first would hit the lock file and never reach the
    // settings file.
    plat::InjectWriteFault(2, ENOSPC); // the lock is the first write, the file the second
    EXPECT_EQ(file.Write({kLock, 0, true}), ENOSPC);
    EXPECT_EQ(File(), "1,1\r\n");
    EXPECT_FALSE(tree.Exists(sx::LockFilePath(kLock)));
}

} // namespace
