// The four registration commands with the files they leave, the declined
// and the failed registration, and the close and index rebuild around them.
#include "KztouFormFixture.h"

namespace kztou_form_test {
namespace {

// Types and clicks through the cataloguing window as a user would, then checks what is left on the
// data drive: record texts, status, per-book lock file, log lines and the running register. Taking
// a number locks the book, and the lock goes when the record is registered or given up by a
// confirmed cancel or close. A declined or failed registration must leave record, lock and
// commands as they were, so the same click can be tried again. Answers for message boxes are
// queued in the dialog script before the click that raises them.
class Commands : public KztouFormTest {
protected:
    // A new number with a title typed, ready to register.
    TMainForm& StartWithTitle(int n, UnicodeStringView title)
    {
        // The number has to be taken first: while the window waits for one, Psyosi and Btouroku
        // are disabled, as the first test checks after a registration.
        TMainForm& form = Start();
        Scan(form, plat::IntToStr(n));
        vt::Type(*form.EbookN, title);
        vt::Type(*form.EwriterN, u"山田太郎");
        return form;
    }
    // The bibliographic record file cannot take a write: a folder in its place.
    void BreakFullRecordFile() const
    {
        // remove_all also drops records stored earlier in the test, so break the file before
        // storing any that are needed. A folder bearing the file's name makes opening it for
        // writing fail, and removing just BSYOSIn0 is enough to mend it.
        const auto folder = tree.DataRoot() / "SHELVXDAT" / "ZBDATA41";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "BSYOSIn0");
    }
};

TEST_F(Commands, RegisterAndClearWritesTheRecordsAndReturnsToNumberEntry)
{
    TMainForm& form = StartWithTitle(123, u"新しい本");
    EXPECT_TRUE(form.ScreenEditedFlag());
    vt::Click(*form.Btouroku);
    // Only the tagged field is searched for, so other fields may be added to the stored text
    // without upsetting the test.
    EXPECT_NE(StoredText(sx::BookMasterRecord, 123).find(u",$T1新しい本"), UnicodeString::npos);
    EXPECT_NE(StoredText(sx::BookMasterRecord, 123).find(u",$A1山田太郎"), UnicodeString::npos);
    EXPECT_NE(StoredText(sx::ShortBookRecord, 123), u"");
    EXPECT_EQ(StoredStatus(123), sx::kStatusRegistered);
    EXPECT_FALSE(BookLocked(123));
    EXPECT_EQ(form.EbookN->Text(), u"");
    EXPECT_EQ(form.Eznum->Text(), u"");
    EXPECT_TRUE(form.Eznum->Enabled());
    EXPECT_TRUE(form.Eznum->Focused());
    EXPECT_FALSE(form.Psyosi->Enabled());
    EXPECT_FALSE(form.Btouroku->Enabled());
    EXPECT_FALSE(form.N3->Enabled());
    EXPECT_FALSE(form.ScreenEditedFlag());
    EXPECT_TRUE(Logged(u"001,063,書誌登録,123/0"));
}

TEST_F(Commands, RegisterAndKeepOpensTheNextNumberWithTheSameBook)
{
    TMainForm& form = StartWithTitle(30, u"上下巻の本");
    // Eukey stands for what N4 must not carry over: the title stays on the screen for the next
    // number, this value is emptied.
    vt::Type(*form.Eukey, u"2019/8/8");
    vt::ClickMenu(*form.N4);
    EXPECT_EQ(StoredStatus(30), sx::kStatusRegistered);
    EXPECT_FALSE(BookLocked(30));
    EXPECT_EQ(form.EbookN->Text(), u"上下巻の本");
    EXPECT_EQ(form.Eukey->Text(), u"");
    EXPECT_TRUE(form.Eznum->Enabled());
    // Number 31 has no stored record, so taking it must leave the kept title alone instead of
    // clearing the fields.
    Scan(form, u"31");
    EXPECT_EQ(form.EbookN->Text(), u"上下巻の本");
    // Nothing was typed again for 31, so finding the title in its record shows that the kept text
    // is stored and not merely displayed.
    vt::Click(*form.Btouroku);
    EXPECT_NE(StoredText(sx::BookMasterRecord, 31).find(u",$T1上下巻の本"), UnicodeString::npos);
}

TEST_F(Commands, RegisterAndEndClosesTheWindow)
{
    TMainForm& form = StartWithTitle(40, u"終わりの本");
    vt::ClickMenu(*form.N10);
    EXPECT_EQ(StoredStatus(40), sx::kStatusRegistered);
    EXPECT_FALSE(BookLocked(40));
    EXPECT_TRUE(vcl::Application->Terminated());
    // While the window runs the register holds its menu line, as the failed registration below
    // shows; an orderly end empties it.
    EXPECT_EQ(RunningRegister(), u"");
    EXPECT_TRUE(Logged(u"117,003,メニュー終了"));
    // The close found nothing left to register.
    EXPECT_FALSE(script.Shown(u"現在のデータを登録しますか?"));
}

TEST_F(Commands, CancelAnsweredNoKeepsRecordLockAndCommands)
{
    TMainForm& form = StartWithTitle(50, u"迷う本");
    // The question asks whether to go on without registering, so No stays in the record and Yes
    // discards it.
    script.Answer(vcl::IDNO, u"現在のデータを登録しません。よろしいか?");
    vt::Click(*form.Bcancel);
    EXPECT_EQ(form.EbookN->Text(), u"迷う本");
    EXPECT_TRUE(BookLocked(50));
    EXPECT_TRUE(form.Btouroku->Enabled());
    EXPECT_TRUE(form.N3->Enabled());
    EXPECT_TRUE(form.ScreenEditedFlag());

    script.Answer(vcl::IDYES, u"現在のデータを登録しません。よろしいか?");
    vt::Click(*form.Bcancel);
    EXPECT_EQ(form.EbookN->Text(), u"");
    EXPECT_FALSE(BookLocked(50));
    // StoredStatus gives 0 both for a status of 0 and for a record that cannot be read, so this
    // covers a book never written at all.
    EXPECT_EQ(StoredStatus(50), 0);
    EXPECT_TRUE(form.Eznum->Focused());
    // Enter right after the cancel takes the next number.
    Scan(form, u"51");
    EXPECT_EQ(form.CurrentNumber(), 51);
    EXPECT_TRUE(form.EbookN->Focused());
}

TEST_F(Commands, DeclinedRegistrationKeepsTheRecordUnderItsLock)
{
    // Replaces the fixture's terminal file, which keeps the missing-data question off: entry 5 is
    // 1 here instead of 0. It is written before the window is made, so the window starts with it.
    tree.WriteCp932(sx::kCatalogTerminalPath, u"2,0\r\n5,1\r\n");
    TMainForm& form = StartWithTitle(60, u"未入力の本");
    script.Answer(vcl::IDNO, u"個別館データに未入力があります！　このまま登録しますか?");
    vt::Click(*form.Btouroku);
    EXPECT_EQ(StoredStatus(60), 0);
    EXPECT_EQ(form.EbookN->Text(), u"未入力の本");
    EXPECT_TRUE(BookLocked(60));
    EXPECT_TRUE(form.Btouroku->Enabled());
    EXPECT_TRUE(form.ScreenEditedFlag());
    // Left by the cancel: only then is the lock released.
    script.Answer(vcl::IDYES, u"現在のデータを登録しません。よろしいか?");
    vt::Click(*form.Bcancel);
    EXPECT_FALSE(BookLocked(60));
}

TEST_F(Commands, FailedRegistrationKeepsRecordLockAndCommandsForARetry)
{
    TMainForm& form = StartWithTitle(70, u"書けない本");
    BreakFullRecordFile();
    script.SetFallbackAnswer(vcl::IDOK);
    vt::Click(*form.Btouroku);
    EXPECT_TRUE(script.Shown(sx::kBibRecordFailedMessage));
    EXPECT_TRUE(Logged(u"119,716,基本書誌不在,70,-1"));
    EXPECT_EQ(form.EbookN->Text(), u"書けない本");
    // The number taken is shown padded to six digits: 70 becomes 000070.
    EXPECT_EQ(form.Eznum->Text(), u"000070");
    EXPECT_TRUE(BookLocked(70));
    EXPECT_TRUE(form.Btouroku->Enabled());
    EXPECT_TRUE(form.N3->Enabled());
    EXPECT_TRUE(form.ScreenEditedFlag());

    // Register and end fails the same way: the window stays.
    vt::ClickMenu(*form.N10);
    // Btouroku logs its failure under 119 with a closing -1, N10 under 126 without it, so this
    // line can only come from the second attempt.
    EXPECT_TRUE(Logged(u"126,716,基本書誌不在,70"));
    EXPECT_FALSE(vcl::Application->Terminated());
    EXPECT_EQ(RunningRegister(), u"48,簡単書誌登録\r\n");

    // Mended, the retry registers it.
    std::filesystem::remove_all(tree.DataRoot() / "SHELVXDAT" / "ZBDATA41" / "BSYOSIn0");
    // The title is not typed again: the retry must store what the failures left on the screen.
    vt::Click(*form.Btouroku);
    EXPECT_NE(StoredText(sx::BookMasterRecord, 70).find(u"書けない本"), UnicodeString::npos);
    EXPECT_FALSE(BookLocked(70));
}

TEST_F(Commands, FailedShortRecordKeepsRecordLockAndCommandsForARetry)
{
    TMainForm& form = StartWithTitle(71, u"個別館の書けない本");
    // A folder where the short-record file belongs.
    const auto folder = tree.DataRoot() / "SHELVXDAT" / "ZLDATA41";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "LSYOSIn0");
    script.SetFallbackAnswer(vcl::IDOK);
    vt::Click(*form.Btouroku);
    EXPECT_TRUE(script.Shown(sx::kShortRecordFailedMessage));
    // The log line has the same form as for a failed full record, so it is the message box that
    // tells the two failures apart.
    EXPECT_TRUE(Logged(u"119,716,基本書誌不在,71,-1"));
    EXPECT_EQ(form.EbookN->Text(), u"個別館の書けない本");
    EXPECT_EQ(form.Eznum->Text(), u"000071");
    EXPECT_TRUE(BookLocked(71));
    EXPECT_TRUE(form.Btouroku->Enabled());
    EXPECT_TRUE(form.ScreenEditedFlag());
    // Not marked registered, so the book is never left without its short record.
    EXPECT_EQ(StoredStatus(71), 0);

    std::filesystem::remove_all(folder / "LSYOSIn0");
    vt::Click(*form.Btouroku);
    EXPECT_EQ(StoredStatus(71), sx::kStatusRegistered);
    EXPECT_NE(StoredText(sx::ShortBookRecord, 71), u"");
    EXPECT_FALSE(BookLocked(71));
}

TEST_F(Commands, CorrectionIsNotCountedAgainInTheCatalogueBase)
{
    // The first eight bytes are two little-endian 32-bit numbers, the count of books and the
    // highest number: 1 and 90 after the first registration, 2 and 91 at the end.
    const auto countAndHighest = [this] { return tree.Read(sx::kCatalogueBasePath).substr(0, 8); };
    // Built from a list of characters because a plain string literal would end at its first zero
    // byte.
    const std::string one{'\1', 0, 0, 0, 90, 0, 0, 0};
    TMainForm& form = StartWithTitle(90, u"直す本");
    vt::Click(*form.Btouroku);
    ASSERT_EQ(StoredStatus(90), sx::kStatusRegistered);
    EXPECT_EQ(countAndHighest(), one);

    Scan(form, u"90");
    // Shows that the stored record was loaded. Without it the second registration would not be a
    // correction, and the unchanged count would prove nothing.
    ASSERT_EQ(form.EbookN->Text(), u"直す本");
    form.EbookN->SetText(u"直す本（改）");
    vt::Click(*form.Btouroku);
    EXPECT_NE(StoredText(sx::BookMasterRecord, 90).find(u"直す本（改）"), UnicodeString::npos);
    EXPECT_EQ(countAndHighest(), one);

    // The next new number is counted again.
    vt::Type(*form.Eznum, u"91\r");
    vt::Type(*form.EbookN, u"次の本");
    vt::Click(*form.Btouroku);
    EXPECT_EQ(countAndHighest(), (std::string{'\2', 0, 0, 0, 91, 0, 0, 0}));
}

TEST_F(Commands, CloseOffersTheDataOnTheScreen)
{
    TMainForm& form = StartWithTitle(80, u"閉じる前の本");
    // Declined at the missing-data question: the close is called off.
    vt::ClickMenu(*form.N31);
    // Turns the missing-data question on in the running window, since the fixture's terminal file
    // leaves it off.
    vt::Choose(*form.CBkobetuminyuu, 1);
    vt::Click(*form.Ptanmatuclose);
    // Yes starts a registration, which in turn raises the second question; No there stops the
    // registration and the close with it.
    script.Answer(vcl::IDYES, u"現在のデータを登録しますか?");
    script.Answer(vcl::IDNO, u"個別館データに未入力があります！　このまま登録しますか?");
    vt::CloseByUser(form);
    EXPECT_FALSE(vcl::Application->Terminated());
    EXPECT_EQ(form.EbookN->Text(), u"閉じる前の本");
    EXPECT_TRUE(BookLocked(80));
    // Answered No: nothing registered, the lock released, closed.
    script.Answer(vcl::IDNO, u"現在のデータを登録しますか?");
    vt::CloseByUser(form);
    EXPECT_TRUE(vcl::Application->Terminated());
    EXPECT_EQ(StoredStatus(80), 0);
    EXPECT_FALSE(BookLocked(80));
    EXPECT_EQ(RunningRegister(), u"");
}

TEST_F(Commands, IndexRebuildOffersTheDataAndHandsOver)
{
    TMainForm& form = StartWithTitle(90, u"索引の本");
    script.Answer(vcl::IDNO, u"現在のデータを登録しますか?");
    vt::ClickMenu(*form.N22);
    EXPECT_FALSE(BookLocked(90));
    EXPECT_EQ(StoredStatus(90), 0);
    // An assertion that stops the test, because the lines below index the first launch.
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].what, u"sx41mkindex.exe");
    EXPECT_EQ(launches[0].argument, u"28");
    EXPECT_EQ(launches[0].mode, plat::StartMode::Overlay);
    EXPECT_TRUE(Logged(u"127,003,メニュー終了"));
    EXPECT_TRUE(Logged(u"128,004,Shelvixメニューコール,sx41mkindex.exe"));
    EXPECT_EQ(RunningRegister(), u"");
}

TEST_F(Commands, IndexRebuildThatCannotStartKeepsTheWindow)
{
    // Replaces the fixture's recorder, whose result is 0, so that this launch reports failure.
    // TearDown removes either one.
    plat::SetLaunchRecorder(&launches, -1);
    TMainForm& form = Start();
    script.SetFallbackAnswer(vcl::IDOK);
    vt::ClickMenu(*form.N22);
    EXPECT_TRUE(script.Shown(u"インデックス再構築メニューを起動できませんでした！"));
    EXPECT_FALSE(vcl::Application->Terminated());
    // The menu line must still be there, because the window goes on running; a successful
    // hand-over empties the register.
    EXPECT_EQ(RunningRegister(), u"48,簡単書誌登録\r\n");
}

} // namespace
} // namespace kztou_form_test
