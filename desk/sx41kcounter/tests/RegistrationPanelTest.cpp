// A book scanned without a catalogue record is registered on the panel, by
// ISBN against the fixture servers of the web services or by a typed title,
// and then lent or returned.
#include "CounterFormFixture.h"
#include "KobetuDialog.h"
#include "RegistrationPanel.h"
#include "catalogue/HoldingsStatus.h"
#include "catalogue/RecordFiles.h"
#include "common/LendingRules.h"
#include "common/LockFiles.h"
#include "desk/RegistrationFlow.h"
#include "desk/RegistrationWriters.h"
#include "web/WebFetch.h"
#include "web/tests/ReplayServer.h"
#include "platform/testing/EnvGuard.h"

namespace counter_form_test {
namespace {

using sx::testing::ReplayServer;

// Drives the counter form through scans, typed keys and clicks, and checks how a book number
// without a holdings record gets registered. Three replay servers take the place of the web
// services, and the fixture points the service hosts at them before the form starts. A test starts
// the form, opens the panel, queues the answers to coming questions, and only then types the Enter
// that sets off look-up or registration. The outcome is judged from the requests the servers
// received, the state of the form, and the record files read back from the data tree.
constexpr int kUnknown = 100; // no holdings record in the lending tree

class RegistrationPanelTest : public CounterFormTest {
protected:
    RegistrationPanelTest()
        : m_hosts("SHELVIX_HTTP_HOSTS", "https://ndl.shelvix.example=" + ndl.Base() + ",https://nii.shelvix.example=" +
                                            nii.Base() + ",https://calil.shelvix.example=" + calil.Base())
    {}

    void SetUp() override
    {
        CounterFormTest::SetUp();
        // With one-second limits a request that gets no answer fails soon instead of holding up
        // the test run.
        sx::web::WebFetchOptions().connectTimeoutSeconds = 1;
        sx::web::WebFetchOptions().totalTimeoutSeconds = 1;
    }

    // The book both services know (national bibliography number 20451234).
    void RouteKnownBook()
    {
        // The search by ISBN leads to the book page, and the tests expect these two requests in
        // this order. The pages of the second service are keyed by the bibliography number and by
        // the author. No route is set on calil, since the class is found without it.
        ndl.Route("/api/openurl?isbn=9784101010014", "ndl-list-normal.http");
        ndl.Route("/books/R100000002-I000012345-00", "ndl-book-normal.http");
        nii.Route("/webcatplus/details/book/nbn/20451234.html", "nii-book-normal.http");
        nii.Route("/creator/DA00000001.html", "nii-person-DA00000001.http");
    }

    // An ASSERT macro returns without a value, so it cannot be used in a helper that returns a
    // reference; hence EXPECT here.
    TRegistrationPanel& Panel(TMainForm& form)
    {
        TRegistrationPanel* panel = RegistrationPanelOf(form);
        EXPECT_NE(panel, nullptr);
        return *panel;
    }

    // A pupil, then the unknown book: the panel opens.
    TRegistrationPanel& OpenOnLending(TMainForm& form)
    {
        // The pupil must come first, so that the book registered afterwards can become a pending
        // loan for that pupil.
        EXPECT_TRUE(Scan(*form.Ekasiuserbar, Pupil(0)));
        EXPECT_TRUE(Scan(*form.Ekasisiryoubar, BookCode(kUnknown)));
        TRegistrationPanel& panel = Panel(form);
        EXPECT_TRUE(form.Pbooktouroku->Visible());
        return panel;
    }

    // The result of the read is dropped; callers judge a record by its text alone.
    UnicodeString Record(const sx::TextRecordFormat& format, int n) const
    {
        UnicodeString text;
        sx::ReadTextRecord(format, n, text);
        return text;
    }

    // Only the returned code counts here, not the record that was read. The tests expect 0 while
    // the book is unregistered and 1 once registration has succeeded.
    int Status(int n) const
    {
        sx::HoldingsRecord record;
        return sx::ReadHoldingsStatus(n, record);
    }

    std::vector<sx::desk::ReRegistrationEntry> ReRegistrations() const
    {
        const std::string bytes = tree.Read(sx::desk::kReRegistrationListPath);
        std::vector<sx::desk::ReRegistrationEntry> entries;
        // Entries lie end to end at 32 bytes apiece. The condition lets in whole entries only: 70
        // bytes would give those at 0 and 32 and leave the last 6 alone, and an empty file gives
        // none.
        for (std::size_t at = 0; at + 32 <= bytes.size(); at += 32) {
            sx::desk::ReRegistrationEntry e;
            sx::desk::DecodeReRegistrationEntry(std::string_view(bytes).substr(at), e);
            entries.push_back(e);
        }
        return entries;
    }

    // A folder where the full record file should be: no record can be written.
    void BlockFullRecordFile() const
    {
        // The file has to go first, because create_directories cannot make a folder where a
        // regular file stands. Afterwards, opening this path for writing fails.
        const auto file = tree.DataRoot() / "SHELVXDAT" / "ZBDATA41" / "BSYOSIn0";
        std::filesystem::remove(file);
        std::filesystem::create_directories(file);
    }

    // Declared before m_hosts on purpose: members are built in declaration order, and the
    // initializer of m_hosts calls Base() on all three servers.
    ReplayServer ndl, nii, calil;

private:
    plat::testing::EnvGuard m_hosts;
};

TEST_F(RegistrationPanelTest, AnIsbnIsLookedUpRegisteredAndTheBookLent)
{
    RouteKnownBook();
    TMainForm& form = Start();
    TRegistrationPanel& panel = OpenOnLending(form);
    EXPECT_EQ(panel.Lopcsiryoubar->Caption(), u"000100");
    EXPECT_EQ(form.ActiveControl(), panel.Eisbn);

    // The \r is the Enter key. It runs look-up and registration in one go, so the panel is already
    // closed on the next line.
    ASSERT_TRUE(vt::Type(*panel.Eisbn, u"978-4-10-101001-4\r"));
    EXPECT_FALSE(form.Pbooktouroku->Visible());
    // The hyphens typed by the user are gone from the query, although the record below keeps them
    // in $j.
    EXPECT_EQ(ndl.Targets(),
              (std::vector<std::string>{"/api/openurl?isbn=9784101010014", "/books/R100000002-I000012345-00"}));
    EXPECT_EQ(calil.Targets(), std::vector<std::string>{}); // the national library gave the class

    const UnicodeString full = Record(sx::BookMasterRecord, kUnknown);
    // The compared part is 3 + 7 + 6 characters for the first three fields with their commas, 3
    // for $T1 and 7 for the title, 26 in all. What follows the title is checked separately.
    EXPECT_EQ(full.substr(0, 26), u"00,000100,$v100,$T1吾輩は猫である");
    // The commas on both sides make sure the whole field matches and not just part of a longer
    // value.
    EXPECT_NE(full.find(u",$j978-4-10-101001-4,"), UnicodeString::npos) << plat::ToUtf8(full);
    EXPECT_NE(full.find(u",$b913.6,$L20451234,"), UnicodeString::npos) << plat::ToUtf8(full);
    const UnicodeString brief = Record(sx::ShortBookRecord, kUnknown);
    EXPECT_NE(brief.find(u",$v100,"), UnicodeString::npos);
    EXPECT_NE(brief.find(u",$C750,"), UnicodeString::npos) << plat::ToUtf8(brief);
    EXPECT_NE(brief.find(u",$T吾輩は猫である,"), UnicodeString::npos);
    EXPECT_EQ(Status(kUnknown), 1);

    // The book is the pending loan; the confirm button records it.
    EXPECT_TRUE(form.Bkasisyori->Visible());
    EXPECT_NE(form.Lkasisiryouinfo->Caption().find(u"吾輩は猫である"), UnicodeString::npos);
    ASSERT_TRUE(vt::Click(*form.Bkasisyori));
    EXPECT_EQ(BookRecord(kUnknown).lentFlag, 1);
    EXPECT_EQ(BookRecord(kUnknown).userNumber, 1123260001u);
    // No expense item nor acceptance date among the defaults: marked for re-registration.
    const auto entries = ReRegistrations();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].stateCode, 1000);
    EXPECT_EQ(entries[0].isbnNumber, 9784101010014);
    // Class 913.6 is entered as 9, its first digit. A book registered without a class gets 10, as
    // the test without web data shows.
    EXPECT_EQ(entries[0].classCode, 9);
}

TEST_F(RegistrationPanelTest, ATypedTitleIsRegisteredWithoutLookUp)
{
    TMainForm& form = Start();
    TRegistrationPanel& panel = OpenOnLending(form);
    // Enter in the class field only moves on to the title; registration starts with Enter there.
    ASSERT_TRUE(vt::Type(*panel.Ebunrui, u"913\r"));
    EXPECT_EQ(form.ActiveControl(), panel.Etitle);
    ASSERT_TRUE(vt::Type(*panel.Etitle, u"手書きの本, 上\r"));

    EXPECT_TRUE(ndl.Targets().empty());
    // Commas separate the fields of a record, so a plain comma inside the title would end it
    // early. It is stored as the full-width form, and the space after it likewise.
    EXPECT_EQ(Record(sx::BookMasterRecord, kUnknown), u"00,000100,$v100,$T1手書きの本，　上,$b913,$$\r\n");
    EXPECT_EQ(Status(kUnknown), 1);
    EXPECT_TRUE(form.Bkasisyori->Visible());
    EXPECT_EQ(panel.Etitle->Text(), u"");
}

TEST_F(RegistrationPanelTest, NoDataAsksAgainOnNoAndRegistersWithoutDataOnYes)
{
    TMainForm& form = Start();
    TRegistrationPanel& panel = OpenOnLending(form);
    // The answer has to be queued before typing, because the question comes up while the Enter key
    // is still being handled.
    script.Answer(plat::IDNO, sx::desk::kNoWebDataQuestion);
    ASSERT_TRUE(vt::Type(*panel.Eisbn, u"4-06-123456-x\r"));
    EXPECT_TRUE(form.Pbooktouroku->Visible());
    EXPECT_EQ(panel.Eisbn->Text(), u"");
    EXPECT_EQ(form.ActiveControl(), panel.Eisbn);
    // The timer stays off as long as the panel is open, so the selected pupil does not time out
    // during the registration.
    EXPECT_FALSE(form.Tchecker->Enabled());
    EXPECT_EQ(Status(kUnknown), 0);
    // The query has no hyphens and its check character is in upper case. No route matches it, so
    // the look-up ends without data.
    EXPECT_EQ(ndl.Targets().front(), "/api/openurl?isbn=406123456X");

    // Key 14 off: registered without data, but not lent.
    sx::LendingRulesEnv().unregisteredLent = false;
    script.Answer(plat::IDYES, sx::desk::kNoWebDataQuestion);
    ASSERT_TRUE(vt::Type(*panel.Eisbn, u"4-06-123456-x\r"));
    EXPECT_TRUE(script.Shown(sx::desk::kNoDataNotLentMessage));
    EXPECT_FALSE(form.Pbooktouroku->Visible());
    EXPECT_EQ(form.Lkasisiryouinfo->Caption(), u"");
    EXPECT_EQ(Status(kUnknown), 1);
    const UnicodeString full = Record(sx::BookMasterRecord, kUnknown);
    // The ISBN stays in $j exactly as typed, with hyphens and small x. A fixed text fills the
    // title, and there is no $b because no class is known.
    EXPECT_EQ(full, u"00,000100,$v100,$T1未入力資料（再登録必要）,$j4-06-123456-x,$n書誌なし図書,$$\r\n");
    const auto entries = ReRegistrations();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].stateCode, 1010);
    // The check character of a ten-character ISBN is left out, so 4-06-123456-x becomes 406123456.
    // The thirteen-digit number in the first test is kept whole.
    EXPECT_EQ(entries[0].isbnNumber, 406123456);
    EXPECT_EQ(entries[0].classCode, 10);
}

TEST_F(RegistrationPanelTest, MaintenanceIsReportedAndEndsInTheQuestion)
{
    // The same query as for the known book, now answered with the maintenance page. The message
    // comes up first, then the question asked when there is no data.
    ndl.Route("/api/openurl?isbn=9784101010014", "ndl-maintenance.http");
    TMainForm& form = Start();
    TRegistrationPanel& panel = OpenOnLending(form);
    script.Answer(plat::IDNO, sx::desk::kNoWebDataQuestion);
    ASSERT_TRUE(vt::Type(*panel.Eisbn, u"9784101010014\r"));
    EXPECT_TRUE(script.Shown(u"現在NDL-OPACはメンテナンス中の為利用できません！"));
    EXPECT_TRUE(form.Pbooktouroku->Visible());
    EXPECT_FALSE(tree.Exists(u"\\SHELVXDAT\\ZBDATA41\\BSYOSIn0"));
}

TEST_F(RegistrationPanelTest, ACodeBeginning888GivesTheRegistrationUp)
{
    TMainForm& form = Start();
    TRegistrationPanel& panel = OpenOnLending(form);
    // The code is typed where an ISBN belongs, but it is caught before any request goes out.
    ASSERT_TRUE(vt::Type(*panel.Eisbn, u"8888888888\r"));
    EXPECT_FALSE(form.Pbooktouroku->Visible());
    EXPECT_TRUE(ndl.Targets().empty());
    EXPECT_EQ(Status(kUnknown), 0);
    EXPECT_EQ(form.ActiveControl(), form.Ekasisiryoubar);
    EXPECT_TRUE(form.Tchecker->Enabled()); // the selected user times out again
}

TEST_F(RegistrationPanelTest, OutOfRangeNumbersAndAnEmptyTitleGiveUp)
{
    TMainForm& form = Start();
    TRegistrationPanel& panel = OpenOnLending(form);
    for (const char16_t* number : {u"000000", u"ABC"}) {
        // Open is called directly to hand over numbers that the scan in OpenOnLending does not
        // supply: zero, and a text that is no number. The message is expected after Enter in the
        // ISBN field, and the empty request list below shows that the number is checked before the
        // look-up.
        panel.Open(number, 1);
        ASSERT_TRUE(vt::Type(*panel.Eisbn, u"9784101010014\r"));
        EXPECT_TRUE(script.Shown(sx::desk::kOutOfRangeMessage));
        EXPECT_FALSE(form.Pbooktouroku->Visible());
        EXPECT_EQ(panel.Lopcsiryoubar->Caption(), u"");
        EXPECT_EQ(panel.Eisbn->Text(), u"");
        EXPECT_EQ(form.ActiveControl(), form.Ekasisiryoubar);
    }
    EXPECT_TRUE(ndl.Targets().empty());

    // The title road: Enter in an empty title gives up and the timer runs again.
    panel.Open(u"000100", 1);
    ASSERT_TRUE(vt::Type(*panel.Ebunrui, u"913\r"));
    ASSERT_TRUE(vt::Type(*panel.Etitle, u"\r"));
    EXPECT_FALSE(form.Pbooktouroku->Visible());
    EXPECT_EQ(panel.Ebunrui->Text(), u"");
    EXPECT_EQ(Status(kUnknown), 0);
    EXPECT_TRUE(form.Tchecker->Enabled());
}

TEST_F(RegistrationPanelTest, CancelWritesNothing)
{
    TMainForm& form = Start();
    TRegistrationPanel& panel = OpenOnLending(form);
    ASSERT_TRUE(vt::Click(*panel.Bsyosican));
    EXPECT_FALSE(form.Pbooktouroku->Visible());
    EXPECT_EQ(Status(kUnknown), 0);
    // The scan field is emptied too, so the cancelled code does not linger in front of the next
    // scan.
    EXPECT_EQ(form.Ekasisiryoubar->Text(), u"");
}

TEST_F(RegistrationPanelTest, RegisteredOnTheReturnPageTheReturnIsRecordedAtOnce)
{
    TMainForm& form = Start();
    ASSERT_TRUE(vt::ClickMenu(*form.N11));
    ASSERT_TRUE(Scan(*form.Ehensiryoubar, BookCode(kUnknown)));
    TRegistrationPanel& panel = Panel(form);
    ASSERT_TRUE(form.Pbooktouroku->Visible());
    // A class may be a letter instead of a number.
    ASSERT_TRUE(vt::Type(*panel.Ebunrui, u"E\r"));
    ASSERT_TRUE(vt::Type(*panel.Etitle, u"えほん\r"));
    EXPECT_FALSE(form.Pbooktouroku->Visible());
    EXPECT_EQ(Status(kUnknown), 1);
    // No confirm button is pressed on this page, unlike when lending; the cursor is back in the
    // scan field for the next book.
    EXPECT_EQ(form.ActiveControl(), form.Ehensiryoubar);
}

TEST_F(RegistrationPanelTest, WithAutoRegistrationOffThePanelStartsAtTheClass)
{
    // Key 15 of the lending rules off.
    UnicodeString rules = tree.ReadCp932(sx::kLendingRulesPath);
    const std::size_t at = rules.find(u"\r\n15,");
    ASSERT_NE(at, UnicodeString::npos);
    // The 5 skips the matched line break and "15,". The search for the end of the line starts at +
    // 2, past the break already matched. With at = 40 and a one-digit value the next break is at
    // 46, and 46 - 40 - 5 = 1 character is replaced.
    rules.replace(at + 5, rules.find(u"\r\n", at + 2) - at - 5, u"0");
    // The file must be rewritten before Start(), so that the form comes up with the changed rule.
    tree.WriteCp932(sx::kLendingRulesPath, rules);
    TMainForm& form = Start();
    TRegistrationPanel& panel = OpenOnLending(form);
    EXPECT_FALSE(panel.Eisbn->Enabled());
    EXPECT_FALSE(panel.Lopac1->Enabled());
    EXPECT_EQ(form.ActiveControl(), panel.Ebunrui);
}

TEST_F(RegistrationPanelTest, RecordsThatCannotBeWrittenAreReportedAndTheBookNotLent)
{
    TMainForm& form = Start();
    TRegistrationPanel& panel = OpenOnLending(form);
    BlockFullRecordFile();
    ASSERT_TRUE(vt::Type(*panel.Ebunrui, u"913\r"));
    ASSERT_TRUE(vt::Type(*panel.Etitle, u"本\r"));
    // Comparing the whole list checks the order as well: first the failed write, then the refusal
    // to lend, and no further message.
    EXPECT_EQ(script.Texts(),
              (std::vector<UnicodeString>{sx::desk::kRecordNotWrittenMessage, sx::desk::kNotRegisteredNotLentMessage}));
    EXPECT_TRUE(Logged(u",130,911,書誌登録記録エラー,100/-"));
    // The holdings status stays 0 when the full record fails, so the book does not pass for
    // registered.
    EXPECT_EQ(Status(kUnknown), 0);
    EXPECT_EQ(form.Lkasisiryouinfo->Caption(), u"");
    EXPECT_FALSE(form.Bkasisyori->Visible());
    EXPECT_EQ(ReRegistrations().size(), 1u); // still marked for the cataloguing program
}

TEST_F(RegistrationPanelTest, AFailedRegistrationIsNotLentWithKey14OffEither)
{
    // Lending an unregistered book is not allowed, and this one stays unregistered.
    TMainForm& form = Start();
    sx::LendingRulesEnv().unregisteredLent = false;
    TRegistrationPanel& panel = OpenOnLending(form);
    BlockFullRecordFile();
    ASSERT_TRUE(vt::Type(*panel.Ebunrui, u"913\r"));
    ASSERT_TRUE(vt::Type(*panel.Etitle, u"本\r"));
    // The failed write decides the message here, not the missing data, so the text differs from
    // the one shown for a book registered without data.
    EXPECT_TRUE(script.Shown(sx::desk::kNotRegisteredNotLentMessage));
    EXPECT_EQ(form.Lkasisiryouinfo->Caption(), u"");
    EXPECT_FALSE(form.Bkasisyori->Visible());
    EXPECT_EQ(form.ActiveControl(), form.Ekasisiryoubar);
}

TEST_F(RegistrationPanelTest, AMissingShopListIsLoggedAtStart)
{
    TMainForm& form = Start();
    EXPECT_TRUE(Logged(u",109,705,個別館設定データ不在エラー,書店/-1"));
    // Without the list the box still offers one entry, the one for no shop set.
    ASSERT_EQ(Panel(form).CBmise->Items().Count(), 1);
    EXPECT_EQ(Panel(form).CBmise->Items()[0], u"0:書店未設定");
}

class LockedRegistrationTest : public RegistrationPanelTest {
protected:
    // Puts this test in a lock mode where the lock file of another terminal holds up the
    // registration. The other tests keep the mode of the base fixture.
    int LockMode() const override { return 3; }
};

TEST_F(LockedRegistrationTest, ANumberHeldByAnotherTerminalIsTakenByForceOnYes)
{
    TMainForm& form = Start();
    TRegistrationPanel& panel = OpenOnLending(form);
    // The file name carries the book number 100 without leading zeros. It is written after the
    // panel has opened, so the lock is first met on Enter in the title field.
    tree.WriteCp932(sx::LockFilePath(u"ZN100"), u"5\r\n");

    script.Answer(plat::IDNO, sx::desk::kContinueQuestion);
    ASSERT_TRUE(vt::Type(*panel.Ebunrui, u"913\r"));
    ASSERT_TRUE(vt::Type(*panel.Etitle, u"本\r"));
    EXPECT_TRUE(script.Shown(sx::desk::kBookLockedMessage));
    EXPECT_TRUE(form.Pbooktouroku->Visible()); // nothing written, the panel stays
    EXPECT_EQ(Status(kUnknown), 0);

    script.Answer(plat::IDYES, sx::desk::kContinueQuestion);
    // Enter in the title starts a second attempt; the class does not have to be typed again.
    ASSERT_TRUE(vt::Type(*panel.Etitle, u"本\r"));
    EXPECT_FALSE(form.Pbooktouroku->Visible());
    EXPECT_EQ(Status(kUnknown), 1);
    EXPECT_FALSE(tree.Exists(sx::LockFilePath(u"ZN100"))); // taken, then released
}

} // namespace
} // namespace counter_form_test
