#include "InfoFormFixture.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <sys/stat.h>
#include <utility>

#include "EnvDialog.h"
#include "ItiranDialog.h"
#include "JpegDialog.h"
#include "MyhelpDialog.h"
#include "common/LockFiles.h"
#include "common/TodayDates.h"
#include "platform/ByteOrder.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"
#include "users/UserFiles.h"

using namespace info_form_test;

namespace {

std::string U8(UnicodeStringView t)
{
    return plat::ToUtf8(t);
}

const UnicodeString kLoanFile = u"\\SHELVXGYO\\KASIKIROKU41\\Kbook_1";
const UnicodeString kCounters = u"\\SHELVXGYO\\KASITOUKEI41\\kasi_info.2026";

class LendingPageFormTest : public InfoFormTest {
protected:
    void SetUp() override
    {
        InfoFormTest::SetUp();
        tree.WriteCp932(u"\\SHELVXGYO\\SXI\\school41.txt", u"1,12\r\n2,ひがし小学校\r\n");
        // The desk's start has laid out the lending folders of the year.
        sx::SetTodayDates(3);
        sx::PrepareFolders(sx::FolderSet::WithLending, sx::Today().schoolYearText, sx::Today().monthText);
        PutPupil(u"1012190042", {u"0,1", u"3,1", u"4,3", u"5,2", u"6,15", u"7,山田花子／やまだはなこ", u"8,",
                                 u"81,hanako"});
        PutBook(1234, u"おおきなかぶ");
        // Both timers at "5秒" (25 ticks), lending stopped on a fault, names shown.
        PutLendingSettings(1, 1, 0, 0, 0);
    }
    void PutPupil(UnicodeStringView number, const std::vector<UnicodeString>& lines) const
    {
        UnicodeString text;
        for (const UnicodeString& line : lines)
            text += line + u"\r\n";
        tree.WriteCp932(sx::users::UserFilePath(1, number), text);
    }
    // The lending page's settings: scan hold and message timer indexes, c3, c4, c28.
    void PutLendingSettings(int c1, int c2, int c3, int c4, int c28) const
    {
        tree.WriteCp932(u"C:\\SX41LENV\\wtanmatu_infoC.txt", u"1," + plat::IntToStr(c1) + u"\r\n2," +
                                                                 plat::IntToStr(c2) + u"\r\n3," + plat::IntToStr(c3) +
                                                                 u"\r\n4," + plat::IntToStr(c4) + u"\r\n28," +
                                                                 plat::IntToStr(c28) + u"\r\n");
    }
    TMainForm& StartJunior()
    {
        SetArguments({"43", "j"});
        TMainForm& form = Make<TMainForm>();
        Make<TItiranDialog>();
        Make<TSyousaiDialog>();
        Make<TEnvDialog>();
        Make<TMypageDialog>();
        Make<TMyhelpDialog>();
        vt::Show(form);
        EXPECT_TRUE(vt::Click(*form.BBkasi));
        return form;
    }
    static void Scan(TMainForm& form, UnicodeStringView code)
    {
        ASSERT_TRUE(vt::Type(*form.Ebarcode, UnicodeString(code) + u"\r"));
    }
    static void Tick(TMainForm& form, int times)
    {
        for (int i = 0; i < times && form.Timersyori->Enabled(); ++i)
            vt::FireTimer(*form.Timersyori);
    }
    bool LendingFilesWritten() const
    {
        for (const char16_t* path : {u"\\SHELVXGYO\\KASIKIROKU41\\Kbook_1", u"\\SHELVXGYO\\KASITOUKEI41\\kasi_info.2026",
                                     u"\\SHELVXGYO\\KASIKIROKU_A\\2026\\kasikirokuA.4"})
            if (tree.Exists(path))
                return true;
        return false;
    }
};

TEST_F(LendingPageFormTest, CardThenBookIsLentAndABookAloneIsReturned)
{
    TMainForm& form = StartJunior();
    ASSERT_TRUE(form.Pkasi->Visible());
    Scan(form, u"1012190042");
    EXPECT_TRUE(form.Puserinfo->Visible());
    EXPECT_TRUE(form.Lhonno->Visible());
    EXPECT_EQ(U8(form.Luserinfo->Caption()), "3 ねん 2 くみ 15 ばん ・ 山田花子");
    EXPECT_EQ(form.LendingTag(), 1);
    EXPECT_TRUE(form.Timersyori->Enabled());
    EXPECT_TRUE(form.LspinNum->Visible()) << "the pupil's hold counts down";
    EXPECT_FALSE(form.Timerbase->Enabled()) << "no idle return while a pupil is chosen";
    EXPECT_EQ(form.Ebarcode->Text(), u"");

    Scan(form, u"1234");
    EXPECT_TRUE(form.Pkasimsg->Visible());
    EXPECT_FALSE(form.LspinNum->Visible()) << "no hold runs under the due date";
    EXPECT_FALSE(form.Lhonno->Visible());
    EXPECT_EQ(U8(form.Lbookinfo->Caption()), "//おおきなかぶ//---,0,0,,");
    EXPECT_EQ(form.Ebarcode->Text(), u"0012001234") << "the code stays in the field";
    EXPECT_EQ(U8(form.Lhendatemsg->Caption()), U8(form.Lhenday->Caption()));
    ASSERT_TRUE(tree.Exists(kLoanFile));
    const std::string record = tree.Read(kLoanFile).substr(233 * 32, 32);
    EXPECT_EQ(plat::GetU64(record, 0), 1012190042u);
    EXPECT_EQ(record[23], 1);
    EXPECT_EQ(form.Lckasinum->Caption(), u"1");
    EXPECT_EQ(form.Ltkasinum->Caption(), u"1");
    EXPECT_TRUE(Texts().empty());

    // The message timer (index 1: 25 ticks) closes the panel and drops the pupil.
    Tick(form, 25);
    EXPECT_TRUE(form.Pkasimsg->Visible());
    Tick(form, 1);
    EXPECT_FALSE(form.Pkasimsg->Visible());
    EXPECT_FALSE(form.Puserinfo->Visible());
    EXPECT_FALSE(form.Timersyori->Enabled());

    Scan(form, u"1234");
    EXPECT_TRUE(form.Phenmsg->Visible());
    EXPECT_EQ(U8(form.Lbookinfo->Caption()), "001234//おおきなかぶ//---,0,0,,");
    EXPECT_EQ(tree.Read(kLoanFile).substr(233 * 32 + 23, 1), std::string(1, '\0'));
    EXPECT_EQ(form.Lckasinum->Caption(), u"0");
    ASSERT_TRUE(vt::Click(*form.Phenmsg));
    EXPECT_FALSE(form.Phenmsg->Visible());
    EXPECT_FALSE(form.Pbookinfo->Visible());
}

TEST_F(LendingPageFormTest, RefusedScansShowTheirMessagesAndWriteNothing)
{
    PutPupil(u"1012190043", {u"0,1", u"3,1", u"4,3", u"5,2", u"6,15", u"7,x", u"8,"});
    PutPupil(u"1012190044", {u"0,0", u"3,1", u"4,3", u"5,2", u"6,15", u"7,x", u"8,", u"9,"});
    TMainForm& form = StartJunior();
    const struct {
        const char16_t* scan;
        const char16_t* text;
    } cases[] = {
        {u"2012000007", u"正しいバーコードを、よみとってください！"},
        {u"1013190042", u"正しいバーコードを、よみとってください！"},
        {u"12345678", u"正しいバーコードを、よみとってください！"},
        {u"1000190042", u"ここでは、生徒以外の貸出はできません！"},
        {u"1012190041", u"先生をよんでください。(-4)"},
        {u"1012190043", u"先生をよんでください。(-5)"},
        {u"1012190044", u"先生をよんでください。(-6)"},
    };
    for (const auto& c : cases) {
        script.ClearMessages();
        Scan(form, c.scan);
        ASSERT_EQ(Texts().size(), 1u) << U8(c.scan);
        EXPECT_NE(Texts()[0].find(c.text), UnicodeString::npos) << U8(Texts()[0]);
        EXPECT_FALSE(form.Puserinfo->Visible()) << U8(c.scan);
        EXPECT_EQ(form.Ebarcode->Text(), u"") << U8(c.scan);
    }

    Scan(form, u"1012190042");
    script.ClearMessages();
    Scan(form, u"8888888888");
    EXPECT_EQ(U8(Texts().at(0)), "本のバーコード」を、よみとってください！");
    EXPECT_TRUE(form.Puserinfo->Visible()) << "the pupil stays";
    Scan(form, u"1012190042");
    EXPECT_EQ(U8(Texts().at(1)), "正しいバーコードを、よみとってください！") << "a card is not lent";
    Scan(form, u"9999999999");
    EXPECT_FALSE(form.Puserinfo->Visible()) << "the pupil is dropped";
    EXPECT_FALSE(form.Timersyori->Enabled());
    EXPECT_FALSE(LendingFilesWritten());
}

TEST_F(LendingPageFormTest, ABookNotHeldPutsThePageInTheFaultStateUnlessAllowed)
{
    TMainForm& form = StartJunior();
    Scan(form, u"1012190042");
    Scan(form, u"777");
    EXPECT_TRUE(form.Perrmsg->Visible());
    EXPECT_FALSE(form.Ebarcode->Enabled());
    EXPECT_FALSE(form.BBkensaku2->Enabled());
    EXPECT_FALSE(form.BBnew->Enabled());
    EXPECT_FALSE(form.Timersyori->Enabled());
    EXPECT_FALSE(LendingFilesWritten());
    ASSERT_TRUE(vt::Click(*form.Perrmsg));
    EXPECT_FALSE(form.Perrmsg->Visible());
    EXPECT_TRUE(form.Ebarcode->Enabled());
    EXPECT_TRUE(form.BBkensaku2->Enabled()) << "the reset gives the buttons back";
    EXPECT_TRUE(form.BBnew->Enabled());
    EXPECT_FALSE(form.Puserinfo->Visible());
}

TEST_F(LendingPageFormTest, UnregisteredBookLentWhenTheSettingAllowsIt)
{
    PutLendingSettings(1, 1, 0, 1, 1);
    TMainForm& form = StartJunior();
    Scan(form, u"1012190042");
    EXPECT_EQ(U8(form.Luserinfo->Caption()), "3 ねん 2 くみ 15 ばん ・ やまだはなこ") << "the reading shown";
    Scan(form, u"777");
    EXPECT_TRUE(form.Pkasimsg->Visible());
    EXPECT_EQ(U8(form.Lbookinfo->Caption()), "//なまえのわからない本//,0,0,,");
}

TEST_F(LendingPageFormTest, AnUnrecordedLoanShowsTheFaultPanelNotTheDueDate)
{
    sx::Locking().mode = 3;
    sx::Locking().wait = 1;
    tree.WriteCp932(sx::LockFilePath(u"BKkasi1"), u"99\r\n");
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\wsysenv41.txt", u"3,3,1\r\n");
    TMainForm& form = StartJunior();
    Scan(form, u"1012190042");
    Scan(form, u"1234");
    EXPECT_FALSE(form.Pkasimsg->Visible());
    EXPECT_TRUE(form.Perrmsg->Visible());
    EXPECT_TRUE(script.Shown(u"排他抑制により、ファイルを作成できませんでした！\n貸出は記録されていません。\n"
                             u"（端末99が排他「BKkasi1」を使用中です。しばらくしてから、もう一度やり直して下さい。）"));
    // The counter is written only once the record stands.
    EXPECT_FALSE(tree.Exists(kCounters));
}

TEST_F(LendingPageFormTest, AReturnNotRecordedShowsTheFaultPanelAndTheBookStaysLent)
{
    sx::Locking().mode = 3;
    sx::Locking().wait = 1;
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\wsysenv41.txt", u"3,3,1\r\n");
    TMainForm& form = StartJunior();
    Scan(form, u"1012190042");
    Scan(form, u"1234");
    ASSERT_TRUE(form.Pkasimsg->Visible());
    ASSERT_TRUE(vt::Click(*form.Pkasimsg)); // the pupil let go: the next book is a return
    tree.WriteCp932(sx::LockFilePath(u"BKkasi1"), u"99\r\n");
    Scan(form, u"1234");
    EXPECT_FALSE(form.Phenmsg->Visible()) << "not shelved as returned";
    EXPECT_TRUE(form.Perrmsg->Visible());
    EXPECT_EQ(tree.Read(kLoanFile).substr(233 * 32 + 23, 1), std::string(1, 1));
}

TEST_F(LendingPageFormTest, ALoanRecordThatCannotBeReadIsNoReturnDone)
{
    TMainForm& form = StartJunior();
    Scan(form, u"1012190042");
    Scan(form, u"1234");
    ASSERT_TRUE(form.Pkasimsg->Visible());
    ASSERT_TRUE(vt::Click(*form.Pkasimsg));
    // Something the record file cannot be read as stands at its name.
    ASSERT_EQ(plat::DeleteFile(kLoanFile), 0);
    ASSERT_EQ(plat::ForceDirectories(kLoanFile), 0);
    Scan(form, u"1234");
    EXPECT_FALSE(form.Phenmsg->Visible()) << "not shelved as returned";
    EXPECT_TRUE(form.Perrmsg->Visible());
    EXPECT_NE(form.Lkasierr->Caption().find(u"貸出記録を読み取れない"), UnicodeString::npos)
        << plat::ToUtf8(form.Lkasierr->Caption());
    EXPECT_TRUE(plat::DirectoryExists(kLoanFile));
}

// The pupil's book lent, the pupil let go, and the book's lock held by
// terminal 99 for the return that follows.
class RefusedReturnTest : public LendingPageFormTest {
protected:
    TMainForm& StartWithTheBookLent()
    {
        sx::Locking().mode = 3;
        sx::Locking().wait = 1;
        tree.WriteCp932(u"\\SHELVXGYO\\SXI\\wsysenv41.txt", u"3,3,1\r\n");
        TMainForm& form = StartJunior();
        Scan(form, u"1012190042");
        Scan(form, u"1234");
        EXPECT_TRUE(form.Pkasimsg->Visible());
        // The panel tapped: the pupil let go, the next book is a return.
        EXPECT_TRUE(vt::Click(*form.Pkasimsg));
        HoldBookLock();
        script.ClearMessages();
        return form;
    }
    void HoldBookLock() const { tree.WriteCp932(sx::LockFilePath(u"BKkasi1"), u"99\r\n"); }
    bool Lent() const { return tree.Read(kLoanFile).substr(233 * 32 + 23, 1) == std::string(1, 1); }
    int LinesOf(UnicodeStringView line) const
    {
        const UnicodeString log = Log();
        int count = 0;
        for (std::size_t at = log.find(line); at != UnicodeString::npos; at = log.find(line, at + 1))
            ++count;
        return count;
    }
    static constexpr const char16_t* kReturnLine = u",50,008,905,返却記録:エラー,1234/1012190042,";
    // The refusal's box, on one line.
    static constexpr const char16_t* kStaffLine =
        u"（先生へ）排他抑制により、ファイルを作成できませんでした！返却は記録されていません。"
        u"（端末99が排他「BKkasi1」を使用中です。しばらくしてから、もう一度やり直して下さい。）";
};

// A return refused by another terminal's lock is logged as a refused loan
// is: the book and the pupil it stays lent to.
TEST_F(RefusedReturnTest, ARefusedReturnIsLoggedAsARefusedLoanIs)
{
    TMainForm& form = StartWithTheBookLent();
    Scan(form, u"1234");
    EXPECT_TRUE(Lent());
    EXPECT_EQ(LinesOf(kReturnLine), 1) << U8(Log());
    ASSERT_TRUE(vt::Click(*form.Perrmsg));

    Scan(form, u"1012190042");
    Scan(form, u"1234");
    EXPECT_EQ(LinesOf(u",50,004,905,貸出記録:エラー,1234/1012190042,"), 1) << U8(Log());
    EXPECT_EQ(LinesOf(kReturnLine), 1);
}

// A termination signal inside the refused return's lock wait: its box is
// answered unseen and the kiosk closes, and the day log still says that the
// book stays lent.
TEST_F(RefusedReturnTest, ARefusedReturnIsLoggedWhenATerminationSignalClosesTheKiosk)
{
    TMainForm& form = StartWithTheBookLent();
    const vt::TerminationSignalsOn signals;
    bool raised = false;
    plat::SetPauseHook([&raised](int) {
        if (!std::exchange(raised, true))
            std::raise(SIGTERM);
    });
    Scan(form, u"1234");
    plat::SetPauseHook(nullptr);
    ASSERT_TRUE(raised) << "the return waited for the book's lock";
    EXPECT_TRUE(vcl::Application->TerminationRequested());
    EXPECT_EQ(Texts(), std::vector<UnicodeString>{}) << "no one is asked to see a box";
    ASSERT_FALSE(vcl::Application->Terminated());
    // The close the signal asked for runs once the loop does.
    EXPECT_EQ(vcl::Application->Run(), 0);
    EXPECT_TRUE(vcl::Application->Terminated());
    EXPECT_TRUE(Lent());
    EXPECT_EQ(LinesOf(kReturnLine), 1) << U8(Log());
    EXPECT_TRUE(Logged(u",50,107,003,メニュー終了,ー,"));
}

// The fault panel of a return not recorded tells the staff why the book
// stays lent, and keeps the field open and empty for the pupil's next scan.
TEST_F(RefusedReturnTest, AReturnNotRecordedTellsTheStaffWhyTheBookStaysLent)
{
    TMainForm& form = StartWithTheBookLent();
    Scan(form, u"1234");
    ASSERT_TRUE(form.Perrmsg->Visible());
    EXPECT_FALSE(form.Phenmsg->Visible());
    EXPECT_TRUE(form.Lkasierr->Visible());
    EXPECT_EQ(U8(form.Lkasierr->Caption()), U8(kStaffLine));
    EXPECT_EQ(Texts().size(), 1u) << "the refusal's box";
    EXPECT_TRUE(form.Ebarcode->Enabled());
    EXPECT_TRUE(form.Ebarcode->Focused()) << "the reader's next keys go to the field";
    EXPECT_EQ(form.Ebarcode->Text(), u"");
    EXPECT_TRUE(Lent());
    // A tap clears the panel as any fault's.
    ASSERT_TRUE(vt::Click(*form.Lkasierr));
    EXPECT_FALSE(form.Perrmsg->Visible());
    EXPECT_TRUE(form.BBkensaku2->Enabled());

    // A lock file that cannot be read is told by its error, in the box and on the panel.
    const auto lockFile = tree.DataRoot() / "SHELVXGYO" / "HAITA41" / "BKkasi1_H.txt";
    ASSERT_TRUE(std::filesystem::remove(lockFile));
    ASSERT_EQ(::mkfifo(lockFile.c_str(), 0644), 0);
    script.ClearMessages();
    Scan(form, u"1234");
    ASSERT_TRUE(form.Perrmsg->Visible());
    const UnicodeString unread = u"（排他「BKkasi1」を読み取れません。通常のファイルではありません。）";
    EXPECT_EQ(U8(form.Lkasierr->Caption()),
              U8(u"（先生へ）排他抑制により、ファイルを作成できませんでした！返却は記録されていません。" + unread));
    EXPECT_EQ(U8(Texts().at(0)), U8(u"排他抑制により、ファイルを作成できませんでした！\n返却は記録されていません。\n" + unread));
    EXPECT_TRUE(Lent());
    ASSERT_TRUE(vt::Click(*form.Perrmsg));

    // The fault panel of a loan check carries no such line.
    Scan(form, u"1012190042");
    Scan(form, u"777");
    ASSERT_TRUE(form.Perrmsg->Visible());
    EXPECT_FALSE(form.Lkasierr->Visible());
    EXPECT_FALSE(form.Ebarcode->Enabled());
}

// The pupil's scan after a return not recorded is taken as a scan: a card
// chooses the pupil, the book again is refused again while the lock stands
// and returned once it is gone.
TEST_F(RefusedReturnTest, TheScanAfterAReturnNotRecordedIsTakenAsAScan)
{
    TMainForm& form = StartWithTheBookLent();
    Scan(form, u"1234");
    ASSERT_TRUE(form.Perrmsg->Visible());

    Scan(form, u"1012190042");
    EXPECT_FALSE(form.Perrmsg->Visible());
    EXPECT_TRUE(form.Puserinfo->Visible()) << "the pupil chosen";
    EXPECT_TRUE(form.BBkensaku2->Enabled()) << "the fault's buttons come back with the scan";
    EXPECT_TRUE(form.BBnew->Enabled());
    Scan(form, u"9999999999");

    Scan(form, u"1234");
    ASSERT_TRUE(form.Perrmsg->Visible());
    Scan(form, u"1234");
    EXPECT_TRUE(form.Perrmsg->Visible());
    EXPECT_TRUE(form.Lkasierr->Visible());
    EXPECT_EQ(Texts().size(), 3u) << "each refusal told";
    EXPECT_EQ(LinesOf(kReturnLine), 3);
    EXPECT_TRUE(Lent());

    ASSERT_EQ(plat::DeleteFile(sx::LockFilePath(u"BKkasi1")), 0);
    Scan(form, u"1234");
    EXPECT_TRUE(form.Phenmsg->Visible());
    EXPECT_FALSE(form.Perrmsg->Visible());
    EXPECT_FALSE(Lent());
    EXPECT_EQ(form.Lckasinum->Caption(), u"0");
    EXPECT_EQ(LinesOf(kReturnLine), 3);
}

// The book's lending count refused for an update lock whose file cannot be
// read: the staff are told why it could not be read, never that another
// program uses the file. The loan itself stands.
TEST_F(LendingPageFormTest, AnUpdateLockThatCannotBeReadIsToldByItsError)
{
    sx::Locking().mode = 3;
    sx::Locking().wait = 1;
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\wsysenv41.txt", u"3,3,1\r\n");
    const UnicodeString lock = sx::FileUpdateLockName(u"\\SHELVXGYO\\KASITOUKEI41\\2026\\Tbook_1");
    const auto lockFile = tree.DataRoot() / "SHELVXGYO" / "HAITA41" / (U8(lock) + "_H.txt");
    ASSERT_EQ(::mkfifo(lockFile.c_str(), 0644), 0);
    TMainForm& form = StartJunior();
    Scan(form, u"1012190042");
    Scan(form, u"1234");
    EXPECT_TRUE(form.Pkasimsg->Visible()) << "the loan is recorded";
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(U8(Texts()[0]), U8(u"貸出の記録に失敗したものがあります：資料貸出統計(-3)\n（排他「" + lock +
                                 u"」を読み取れません。通常のファイルではありません。）"));
}

// The share stops answering while the book's lending count waits for its
// update lock (another terminal's), or right after the take gave up on it,
// before anyone could tell who held it: the staff are told that the shared
// folder cannot be reached, never that another program uses the file. The
// loan itself stands.
TEST_F(LendingPageFormTest, AnUpdateLockOnALostShareIsToldAsTheLostShare)
{
    sx::Locking().mode = 3;
    sx::Locking().wait = 1;
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\wsysenv41.txt", u"3,3,1\r\n");
    const UnicodeString lock =
        sx::LockFilePath(sx::FileUpdateLockName(u"\\SHELVXGYO\\KASITOUKEI41\\2026\\Tbook_1"));
    TMainForm& form = StartJunior();
    struct Case {
        const char* when;
        bool afterTheWait; // else at its first pause
    };
    for (const Case c : {Case{"once the take gave up", true}, Case{"during the wait", false}}) {
        SCOPED_TRACE(c.when);
        tree.WriteCp932(lock, u"99\r\n");
        script.ClearMessages();
        Scan(form, u"1012190042");
        bool lost = false;
        plat::SetPauseHook([&](int) {
            if (lost && !c.afterTheWait)
                return;
            lost = true;
            // After the wait: each look that follows a pause of the take is
            // answered (it finds the lock held), every one after the last is not.
            plat::SimulateReadFailure(ENOTCONN, 0, c.afterTheWait ? 1 : 0);
        });
        Scan(form, u"1234");
        plat::SimulateReadFailure(0);
        plat::SetPauseHook(nullptr);
        ASSERT_TRUE(lost) << "the count waited for its lock";
        EXPECT_TRUE(form.Pkasimsg->Visible()) << "the loan is recorded";
        EXPECT_EQ(tree.Read(kLoanFile).substr(233 * 32 + 23, 1), std::string(1, 1));
        bool toldLost = false;
        for (const UnicodeString& text : Texts()) {
            EXPECT_EQ(text.find(u"別のプログラムがファイルを使用中です"), UnicodeString::npos) << U8(text);
            toldLost = toldLost || text.find(u"共有フォルダーに接続できません") != UnicodeString::npos;
        }
        EXPECT_TRUE(toldLost);
        // The book back on the shelf for the next case.
        ASSERT_TRUE(vt::Click(*form.Pkasimsg));
        Scan(form, u"1234");
        ASSERT_TRUE(form.Phenmsg->Visible());
        ASSERT_TRUE(vt::Click(*form.Phenmsg));
    }
}

// The junior start frees this terminal's lending locks a stopped kiosk left,
// but only one older than any live take: a young one of the same number may
// be another PC's and stays.
TEST_F(LendingPageFormTest, StartFreesOnlyItsOwnLendingLocksTooOldForALiveTake)
{
    tree.WriteCp932(u"C:\\SX41LENV\\wtanmatu.txt", u"1,4\r\n");
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\wsysenv41.txt", u"3,3,5\r\n");
    const auto put = [&](UnicodeStringView name, std::chrono::seconds age) {
        tree.WriteCp932(sx::LockFilePath(name), u"4\r\n");
        tree.Age(sx::LockFilePath(name), age);
    };
    put(u"BKkasi1", std::chrono::seconds(30));
    put(u"userkasizanS19", std::chrono::minutes(10));
    StartJunior();
    EXPECT_TRUE(tree.Exists(sx::LockFilePath(u"BKkasi1"))) << "young: perhaps another PC's live take";
    EXPECT_FALSE(tree.Exists(sx::LockFilePath(u"userkasizanS19")));
}

TEST_F(LendingPageFormTest, TimersOfNoTimeKeepThePupilAndCloseThePanelAtOnce)
{
    PutLendingSettings(0, 0, 0, 0, 0);
    TMainForm& form = StartJunior();
    Scan(form, u"1012190042");
    EXPECT_FALSE(form.LspinNum->Visible()) << "nothing times out: no count";
    Tick(form, 400);
    EXPECT_TRUE(form.Puserinfo->Visible()) << "no scan hold timer: the pupil stays";
    EXPECT_FALSE(form.LspinNum->Visible());
    Scan(form, u"1234");
    EXPECT_TRUE(form.Pkasimsg->Visible());
    Tick(form, 1);
    EXPECT_FALSE(form.Pkasimsg->Visible());
    EXPECT_FALSE(form.Puserinfo->Visible());
}

TEST_F(LendingPageFormTest, ScanHoldTimerDropsThePupil)
{
    TMainForm& form = StartJunior();
    Scan(form, u"1012190042");
    // A key press restarts the count.
    Tick(form, 20);
    EXPECT_TRUE(form.LspinNum->Visible());
    EXPECT_EQ(U8(form.LspinNum->Caption()), "5");
    char16_t key = u'5';
    form.Ebarcode->OnKeyPress(form.Ebarcode, key);
    EXPECT_EQ(form.LendingTicks(), 0);
    Tick(form, 25);
    EXPECT_TRUE(form.Puserinfo->Visible());
    EXPECT_EQ(form.LendingTicks(), 25);
    Tick(form, 1);
    EXPECT_FALSE(form.Puserinfo->Visible());
    EXPECT_EQ(form.LendingTag(), 0);
    EXPECT_FALSE(form.LspinNum->Visible()) << "the hold is over";
    ASSERT_TRUE(vt::Click(*form.Btorikesi));
    EXPECT_FALSE(form.Timersyori->Enabled());
}

} // namespace
