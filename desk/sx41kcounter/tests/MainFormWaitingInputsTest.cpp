// Every input of the desk's pages while a refused return waits, the lock
// then freed or still held: the return is recorded exactly once, still
// waits (and a later try records it), or is told as not recorded, in a box
// and the status line; it is never gone without a word. Then the timer's
// tries after a failed one, and the close that no one attends.
#include <chrono>
#include <functional>
#include <utility>
#include <vector>

#include "WaitingReturnFixture.h"
#include "common/UiHooks.h"
#include "platform/Clock.h"

namespace counter_form_test {
namespace {

int Occurrences(const UnicodeString& text, UnicodeStringView part)
{
    int count = 0;
    for (std::size_t at = text.find(part); at != UnicodeString::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

enum class Input {
    UserCard,               // pupil 2's card into the user field
    BookIntoUserField,      // book 7 into the user field: its return would begin
    LendingBook,            // book 9 for pupil 1
    UserCardInBookField,    // pupil 2's card into the lending book field
    ReturnScan,             // book 7 on the return page
    UnprocessableScan,      // a code of letters, on the return page
    FinishCodeUserField,    // 8888888888
    FinishCodeLendingField,
    FinishCodeReturnField,
    NineUserField, // 9999999999: the desk closes
    NineLendingField,
    NineReturnField,
    F5,
    ReturnConfirmButton,
    F8,
    TabToLending,
    TabToReturn, // from the lending page (F1 first)
    PageKeys,    // F1, then F2
    Timer,
    Close,
    CancelLoans, // the lending page's list: the loan of book 8 ticked and cancelled
    CancelReturns,
    TickAllLoans,
    TickAllReturns,
    HiddenPageKey,    // F3: the reservation page's key, which its hidden menu item leaves dead
};

// What became of the waiting return.
enum class Fate {
    Recorded,       // its return written, once
    Waits,          // its line, the confirm button, F5 and the timer stand, the desk at it
    ToldUnrecorded, // not written, nothing waits, and a box said so
    StuckUnseen,    // not written and waiting, but neither F5 nor the timer would try it
    GoneSilently,   // not written, nothing waits, and nothing said so
};

const char* FateName(Fate f)
{
    switch (f) {
    case Fate::Recorded: return "recorded";
    case Fate::Waits: return "waits";
    case Fate::ToldUnrecorded: return "told as not recorded";
    case Fate::StuckUnseen: return "waits where no try reaches it";
    case Fate::GoneSilently: return "gone silently";
    }
    return "?";
}

std::ostream& operator<<(std::ostream& out, Fate f)
{
    return out << FateName(f);
}

struct InputCase {
    const char* name;
    Input input;
    bool freed; // the other terminal lets go of the lock before the input
    Fate fate;
    friend void PrintTo(const InputCase& c, std::ostream* out) { *out << c.name; }
};

class WaitingInputsTest : public RefusedReturnTest {
protected:
    // Pupil 1 has borrowed book 8 here (a line in the lending list), book 6
    // came back here (a line in the return list), then pupil 0's book 5 was
    // refused.
    TMainForm& Prepare()
    {
        TMainForm& form = StartWithLoans({5, 6, 7});
        EXPECT_TRUE(Scan(*form.Ekasiuserbar, Pupil(1)));
        EXPECT_TRUE(Scan(*form.Ekasisiryoubar, BookCode(8)));
        EXPECT_TRUE(vt::PressKey(form, vcl::VK_F2));
        EXPECT_TRUE(Scan(*form.Ehensiryoubar, BookCode(6)));
        EXPECT_EQ(form.CLBkasisiryou->Count(), 1);
        EXPECT_EQ(form.CLBhensiryou->Count(), 1);
        m_line = RefuseBookFive(form);
        return form;
    }

    // A scan into a field that may hold a code: a click selects it first.
    static void ScanOver(vcl::TEdit& field, UnicodeStringView code)
    {
        if (!field.Text().empty()) {
            ASSERT_TRUE(vt::Click(field));
        }
        ASSERT_TRUE(Scan(field, code));
    }

    void Do(TMainForm& form, Input input)
    {
        const auto onLending = [&] { ASSERT_TRUE(vt::PressKey(form, vcl::VK_F1)); };
        switch (input) {
        case Input::UserCard: onLending(); ScanOver(*form.Ekasiuserbar, Pupil(2)); break;
        case Input::BookIntoUserField: onLending(); ScanOver(*form.Ekasiuserbar, BookCode(7)); break;
        case Input::LendingBook: onLending(); ScanOver(*form.Ekasisiryoubar, BookCode(9)); break;
        case Input::UserCardInBookField: onLending(); ScanOver(*form.Ekasisiryoubar, Pupil(2)); break;
        case Input::ReturnScan: ScanOver(*form.Ehensiryoubar, BookCode(7)); break;
        case Input::UnprocessableScan: ScanOver(*form.Ehensiryoubar, u"ABCDEFG"); break;
        case Input::FinishCodeUserField: onLending(); ScanOver(*form.Ekasiuserbar, u"8888888888"); break;
        case Input::FinishCodeLendingField: onLending(); ScanOver(*form.Ekasisiryoubar, u"8888888888"); break;
        case Input::FinishCodeReturnField: ScanOver(*form.Ehensiryoubar, u"8888888888"); break;
        case Input::NineUserField: onLending(); ScanOver(*form.Ekasiuserbar, u"9999999999"); break;
        case Input::NineLendingField: onLending(); ScanOver(*form.Ekasisiryoubar, u"9999999999"); break;
        case Input::NineReturnField: ScanOver(*form.Ehensiryoubar, u"9999999999"); break;
        case Input::F5: ASSERT_TRUE(vt::PressKey(form, vcl::VK_F5)); break;
        case Input::ReturnConfirmButton: ASSERT_TRUE(vt::Click(*form.Bhensyori)); break;
        case Input::F8: ASSERT_TRUE(vt::PressKey(form, vcl::VK_F8)); break;
        case Input::TabToLending: ASSERT_TRUE(vt::SelectTab(*form.PCcounter, *form.TSkasi)); break;
        case Input::TabToReturn:
            onLending();
            ASSERT_TRUE(vt::SelectTab(*form.PCcounter, *form.TShen));
            break;
        case Input::PageKeys:
            onLending();
            ASSERT_TRUE(vt::PressKey(form, vcl::VK_F2));
            break;
        case Input::Timer:
            ASSERT_GT(form.Desk().tickLimit, 0);
            for (int tick = 0; tick < form.Desk().tickLimit; ++tick)
                ASSERT_TRUE(vt::FireTimer(*form.Tchecker)) << tick;
            break;
        case Input::Close: vt::CloseByUser(form); break;
        case Input::CancelLoans:
            onLending();
            ASSERT_TRUE(vt::SetCheck(*form.CLBkasisiryou, 0, true));
            ASSERT_TRUE(vt::Click(*form.Bremovekasisiryou));
            break;
        case Input::CancelReturns:
            ASSERT_TRUE(vt::SetCheck(*form.CLBhensiryou, 0, true));
            ASSERT_TRUE(vt::Click(*form.Bremovehensiryou));
            break;
        case Input::TickAllLoans:
            onLending();
            ASSERT_TRUE(vt::Click(*form.Bkasiallcheck));
            break;
        case Input::TickAllReturns: ASSERT_TRUE(vt::Click(*form.Bhenallcheck)); break;
        case Input::HiddenPageKey: ASSERT_TRUE(vt::PressKey(form, vcl::VK_F3)); break;
        }
    }

    int ReturnsOfFive() const
    {
        int count = 0;
        for (const Event& e : EventsB())
            count += e.n == 5 && e.event == 0 ? 1 : 0;
        return count;
    }

    // A box since the input told that book 5's return was not recorded.
    bool ToldNotRecorded() const
    {
        for (const UnicodeString& text : script.Texts())
            if ((text.find(u"000005") != UnicodeString::npos || text.find(u"BKkasi0") != UnicodeString::npos) &&
                (text.find(u"返却は記録されていません") != UnicodeString::npos ||
                 text.find(u"の返却は記録されていません") != UnicodeString::npos ||
                 text.find(u"返却を記録できませんでした") != UnicodeString::npos) &&
                text.find(kWaitNote) == UnicodeString::npos)
                return true;
        return false;
    }

    Fate Observe(TMainForm& form) const
    {
        if (ReturnsOfFive() > 0)
            return Fate::Recorded;
        const bool closed = vcl::Application->Terminated();
        const bool standing = !closed && form.Lhenuserinfo->Caption() == m_line && form.Bhensyori->Enabled();
        if (standing) {
            const bool tried = form.N14->Visible() && form.ProcessState() == 3 && form.Tchecker->Enabled();
            return tried ? Fate::Waits : Fate::StuckUnseen;
        }
        return ToldNotRecorded() ? Fate::ToldUnrecorded : Fate::GoneSilently;
    }

    UnicodeString m_line;
};

class EveryInputTest : public WaitingInputsTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(EveryInputTest, RecordsTheWaitingReturnOnceKeepsItWaitingOrTellsItWasNot)
{
    const InputCase& c = GetParam();
    TMainForm& form = Prepare();
    if (c.freed)
        FreeRecordLock();
    script.ClearMessages();
    Do(form, c.input);

    const Fate fate = Observe(form);
    EXPECT_EQ(fate, c.fate);
    EXPECT_LE(ReturnsOfFive(), 1);
    const bool closed = vcl::Application->Terminated();
    switch (c.fate) {
    case Fate::Recorded:
        EXPECT_EQ(BookRecord(5).lentFlag, 0);
        EXPECT_FALSE(ToldNotRecorded());
        // Whatever the input began after it (book 7's return in the user
        // field waits in turn), nothing of book 5 waits or is told.
        if (!closed) {
            EXPECT_EQ(form.SBhelp->SimpleText().find(u"000005"), UnicodeString::npos)
                << plat::ToUtf8(form.SBhelp->SimpleText());
        }
        break;
    case Fate::Waits:
        EXPECT_EQ(BookRecord(5).lentFlag, 1);
        // What it waits for stays in view.
        EXPECT_TRUE(form.SBhelp->SimpleText().starts_with(u"000005の返却は保留されています："))
            << plat::ToUtf8(form.SBhelp->SimpleText());
        break;
    case Fate::ToldUnrecorded:
        EXPECT_EQ(BookRecord(5).lentFlag, 1);
        if (!closed) {
            EXPECT_TRUE(form.SBhelp->SimpleText().starts_with(u"000005の返却は記録されていません"))
                << plat::ToUtf8(form.SBhelp->SimpleText());
            EXPECT_FALSE(form.N14->Visible());
        }
        break;
    case Fate::StuckUnseen:
    case Fate::GoneSilently: break;
    }

    // Then the lock is free: a return that waits is recorded by the next try,
    // one told as not recorded is never written later, none twice.
    FreeRecordLock();
    if (!vcl::Application->Terminated()) {
        ASSERT_TRUE(vt::PressKey(form, vcl::VK_F5));
        vt::CloseByUser(form);
    }
    EXPECT_EQ(ReturnsOfFive(), c.fate == Fate::ToldUnrecorded ? 0 : 1);
    EXPECT_EQ(BookRecord(5).lentFlag, c.fate == Fate::ToldUnrecorded ? 1 : 0);
}

// The held lock's boxes: a try answers with the refusal, saying that the
// return waits and naming the scan it keeps out; the time-out shows no
// fault already shown; the inputs that try nothing show nothing of it.
struct BoxCase {
    const char* name;
    Input input;
    int boxes;          // of the refusal
    const char16_t* note; // the scan kept out
    bool kept;          // its code stays in its field
    friend void PrintTo(const BoxCase& c, std::ostream* out) { *out << c.name; }
};

class HeldLockBoxTest : public WaitingInputsTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(HeldLockBoxTest, ATryAnswersWithTheRefusalAndTheScanItKeepsOut)
{
    const BoxCase& c = GetParam();
    TMainForm& form = Prepare();
    script.ClearMessages();
    Do(form, c.input);
    std::vector<UnicodeString> refusals;
    for (const UnicodeString& text : script.Texts())
        if (text.starts_with(sx::lending::kLoanRecordLockMessage) && text.find(u"BKkasi0") != UnicodeString::npos)
            refusals.push_back(text);
    ASSERT_EQ(static_cast<int>(refusals.size()), c.boxes);
    if (c.boxes > 0) {
        EXPECT_NE(refusals[0].find(kWaitNote), UnicodeString::npos);
        EXPECT_NE(refusals[0].find(c.note), UnicodeString::npos) << plat::ToUtf8(refusals[0]);
    }
    EXPECT_EQ(form.Lhenuserinfo->Caption(), m_line);
    EXPECT_TRUE(form.Bhensyori->Enabled());
    EXPECT_TRUE(form.N14->Visible());
    EXPECT_EQ(form.ProcessState(), 3);
    EXPECT_TRUE(form.Tchecker->Enabled());
    EXPECT_EQ(BookRecord(5).lentFlag, 1);
    if (c.kept) {
        vcl::TEdit* focused = dynamic_cast<vcl::TEdit*>(form.ActiveControl());
        ASSERT_NE(focused, nullptr);
        EXPECT_FALSE(focused->Text().empty());
        EXPECT_EQ(focused->SelLength(), static_cast<int>(focused->Text().size()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, HeldLockBoxTest,
    ::testing::Values(BoxCase{"UserCard", Input::UserCard, 1, u"利用者1123240001は処理されていません", true},
                      BoxCase{"BookIntoUserField", Input::BookIntoUserField, 1, u"000007の返却は処理されていません", true},
                      BoxCase{"LendingBook", Input::LendingBook, 1, u"000009の貸出は処理されていません", true},
                      BoxCase{"UserCardInBookField", Input::UserCardInBookField, 1,
                              u"利用者1123240001は処理されていません", true},
                      BoxCase{"ReturnScan", Input::ReturnScan, 1, u"000007の返却は処理されていません", true},
                      BoxCase{"UnprocessableScan", Input::UnprocessableScan, 1, u"ABCDEFG は、処理できないバーコードです！",
                              false},
                      BoxCase{"FinishCodeUserField", Input::FinishCodeUserField, 1,
                              u"処理終了のコードは処理されていません", true},
                      BoxCase{"FinishCodeLendingField", Input::FinishCodeLendingField, 1,
                              u"処理終了のコードは処理されていません", true},
                      BoxCase{"FinishCodeReturnField", Input::FinishCodeReturnField, 1,
                              u"処理終了のコードは処理されていません", true},
                      BoxCase{"F5", Input::F5, 1, u"", false},
                      BoxCase{"TabToLending", Input::TabToLending, 1, u"", false},
                      BoxCase{"TabToReturn", Input::TabToReturn, 1, u"", false},
                      BoxCase{"Timer", Input::Timer, 0, u"", false},
                      BoxCase{"PageKeys", Input::PageKeys, 0, u"", false},
                      BoxCase{"TickAllReturns", Input::TickAllReturns, 0, u"", false}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return info.param.name; });

// F8 drops the waiting return, and says so in a box and the status line,
// which a hint covers only while it shows.
TEST_F(WaitingInputsTest, F8DropsTheWaitingReturnAndSaysItWasNotRecorded)
{
    TMainForm& form = Prepare();
    script.ClearMessages();
    ASSERT_TRUE(vt::PressKey(form, vcl::VK_F8));
    EXPECT_EQ(script.Texts(),
              std::vector<UnicodeString>{u"000005の返却は記録されていません。\n処理終了（F8）で、保留していた返却を取り消しました。"
                                         u"資料は利用者1123260001に貸し出されたままです。返却するには、もう一度読み取って下さい。"});
    EXPECT_EQ(form.SBhelp->SimpleText(), u"000005の返却は記録されていません（処理終了で取り消しました）。");
    EXPECT_EQ(form.Lhenuserinfo->Caption(), u"");
    EXPECT_FALSE(form.Bhensyori->Enabled());
    // A hint shows over it while the mouse is on a label, and it comes back after.
    ASSERT_TRUE(vt::Hover(*form.Lhaita));
    EXPECT_EQ(form.SBhelp->SimpleText(), u"排他処理の状態を表示します。");
    ASSERT_TRUE(vt::Unhover(*form.Lhaita));
    EXPECT_EQ(form.SBhelp->SimpleText(), u"000005の返却は記録されていません（処理終了で取り消しました）。");
}

#define WAITING_INPUT(name, input, heldFate, freedFate)                                                             \
    InputCase{name "Held", Input::input, false, Fate::heldFate},                                                      \
        InputCase { name "Freed", Input::input, true, Fate::freedFate }

INSTANTIATE_TEST_SUITE_P(
    Inputs, EveryInputTest,
    ::testing::Values(WAITING_INPUT("UserCard", UserCard, Waits, Recorded),
                      WAITING_INPUT("BookIntoUserField", BookIntoUserField, Waits, Recorded),
                      WAITING_INPUT("LendingBook", LendingBook, Waits, Recorded),
                      WAITING_INPUT("UserCardInBookField", UserCardInBookField, Waits, Recorded),
                      WAITING_INPUT("ReturnScan", ReturnScan, Waits, Recorded),
                      WAITING_INPUT("UnprocessableScan", UnprocessableScan, Waits, Recorded),
                      WAITING_INPUT("FinishCodeUserField", FinishCodeUserField, Waits, Recorded),
                      WAITING_INPUT("FinishCodeLendingField", FinishCodeLendingField, Waits, Recorded),
                      WAITING_INPUT("FinishCodeReturnField", FinishCodeReturnField, Waits, Recorded),
                      WAITING_INPUT("NineUserField", NineUserField, ToldUnrecorded, Recorded),
                      WAITING_INPUT("NineLendingField", NineLendingField, ToldUnrecorded, Recorded),
                      WAITING_INPUT("NineReturnField", NineReturnField, ToldUnrecorded, Recorded),
                      WAITING_INPUT("F5", F5, Waits, Recorded),
                      WAITING_INPUT("ReturnConfirmButton", ReturnConfirmButton, Waits, Recorded),
                      WAITING_INPUT("F8", F8, ToldUnrecorded, ToldUnrecorded),
                      WAITING_INPUT("TabToLending", TabToLending, Waits, Recorded),
                      WAITING_INPUT("TabToReturn", TabToReturn, Waits, Recorded),
                      WAITING_INPUT("PageKeys", PageKeys, Waits, Waits), WAITING_INPUT("Timer", Timer, Waits, Recorded),
                      WAITING_INPUT("Close", Close, ToldUnrecorded, Recorded),
                      WAITING_INPUT("CancelLoans", CancelLoans, Waits, Waits),
                      WAITING_INPUT("CancelReturns", CancelReturns, Waits, Waits),
                      WAITING_INPUT("TickAllLoans", TickAllLoans, Waits, Waits),
                      WAITING_INPUT("TickAllReturns", TickAllReturns, Waits, Waits),
                      WAITING_INPUT("HiddenPageKey", HiddenPageKey, Waits, Waits)),
    [](const ::testing::TestParamInfo<InputCase>& info) { return info.param.name; });

// ---- the timer -------------------------------------------------------------

class WaitingReturnTimerTest : public RefusedReturnTest {
protected:
    // The tries of book 5's return that failed, by the log.
    int Tries() const { return Occurrences(Log(), u",49,151,905,返却記録エラー,000005/-999"); }
};

// A return begun in the user field, with the records' lock held: each
// time-out tries it, the countdown then starts again at the whole setting,
// and the fault shows in one box until it changes; the staff's F5 is
// answered each time; once the lock is free the time-out records it.
TEST_F(WaitingReturnTimerTest, AFailedTryWaitsTheWholeSettingAgainAndShowsItsFaultOnce)
{
    TMainForm& form = StartWithLoans({5});
    ASSERT_TRUE(Scan(*form.Ekasiuserbar, BookCode(5)));
    HoldRecordLock();
    const int limit = form.Desk().tickLimit;
    ASSERT_GT(limit, 2);
    script.ClearMessages();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        for (int tick = 1; tick < limit; ++tick)
            ASSERT_TRUE(vt::FireTimer(*form.Tchecker)) << tick;
        EXPECT_EQ(Tries(), round);
        EXPECT_EQ(form.Ltimer->Caption().substr(1), u"1");
        ASSERT_TRUE(vt::FireTimer(*form.Tchecker));
        EXPECT_EQ(Tries(), round + 1);
        EXPECT_EQ(form.Desk().tickCount, 0);
        EXPECT_TRUE(form.Tchecker->Enabled());
        EXPECT_EQ(form.Ltimer->Caption(), u"／");
        if (round == 0)
            EXPECT_TRUE(OneRefusalShown());
        else
            EXPECT_EQ(script.Texts(), std::vector<UnicodeString>{});
        EXPECT_TRUE(form.SBhelp->SimpleText().starts_with(u"000005の返却は保留されています：排他抑制により"));
        EXPECT_NE(form.SBhelp->SimpleText().find(u"端末2"), UnicodeString::npos);
        script.ClearMessages();
    }

    // Another terminal holds it now: a fault not shown yet.
    tree.Write(u"\\SHELVXGYO\\HAITA41\\BKkasi0_H.txt", "3\r\n");
    for (int tick = 0; tick < limit; ++tick)
        ASSERT_TRUE(vt::FireTimer(*form.Tchecker)) << tick;
    ASSERT_TRUE(OneRefusalShown());
    EXPECT_NE(script.Texts()[0].find(u"端末3"), UnicodeString::npos);
    script.ClearMessages();
    for (int tick = 0; tick < limit; ++tick)
        ASSERT_TRUE(vt::FireTimer(*form.Tchecker)) << tick;
    EXPECT_EQ(script.Texts(), std::vector<UnicodeString>{});

    ASSERT_TRUE(vt::PressKey(form, vcl::VK_F5));
    EXPECT_TRUE(OneRefusalShown());
    EXPECT_EQ(Tries(), 6);

    FreeRecordLock();
    script.ClearMessages();
    for (int tick = 0; tick < limit; ++tick)
        ASSERT_TRUE(vt::FireTimer(*form.Tchecker)) << tick;
    EXPECT_EQ(script.Texts(), std::vector<UnicodeString>{});
    EXPECT_EQ(BookRecord(5).lentFlag, 0);
    EXPECT_EQ(EventsB(), (std::vector<Event>{{5, kPupil0, 1}, {5, kPupil0, 0}}));
    EXPECT_EQ(form.SBhelp->SimpleText(), u"");
    EXPECT_FALSE(form.Tchecker->Enabled());
}

// ---- the close once no one is at the desk --------------------------------

// The desk's close after a termination signal (the forms layer says no one
// answers; the real signal is the end-to-end test's), with the refused
// return waiting. Every box the desk asks for is noted, whatever the forms
// layer then does with it.
class UnattendedCloseTest : public RefusedReturnTest {
protected:
    void SetUp() override
    {
        RefusedReturnTest::SetUp();
        const auto below = sx::Ui().messageBox;
        sx::Ui().messageBox = [this, below](UnicodeStringView text, UnicodeStringView caption, int flags) {
            asked.emplace_back(text);
            if (const auto up = std::exchange(whileBoxUp, nullptr))
                up();
            return below(text, caption, flags);
        };
    }

    // The lock wait of one try, on the test's clock.
    static unsigned long long LockWaitMs() { return (static_cast<unsigned long long>(sx::Locking().wait) + 1) * 1000; }

    void ExpectLoggedAndNotRecorded() const
    {
        sx::lending::RefusedLock refused = sx::lending::RefusedLockOf(u"BKkasi0");
        refused.notRecorded = u"返却";
        UnicodeString words = sx::lending::LockRefusalMessage(refused);
        for (char16_t& ch : words)
            if (ch == u'\n')
                ch = u' ';
        words += u" " + sx::desk::WaitingReturn::NotRecordedAtCloseText(5, u"1123260001");
        EXPECT_TRUE(Logged(u",49,156,905,返却未記録,000005/1123260001/" + words + u",")) << plat::ToUtf8(Log());
        EXPECT_TRUE(Logged(u",49,110,003,メニュー終了,－"));
        EXPECT_EQ(Register().find(u"49,"), UnicodeString::npos);
        EXPECT_EQ(BookRecord(5).lentFlag, 1);
        EXPECT_EQ(EventsB(), (std::vector<Event>{{5, kPupil0, 1}}));
        EXPECT_EQ(OnLoan(1, Pupil(0)), 1);
    }
    int Tries() const { return Occurrences(Log(), u",49,151,905,返却記録エラー,000005/-999"); }

    std::vector<UnicodeString> asked;
    std::function<void()> whileBoxUp;
};

// The close tries the return once, within one lock wait, asks no one
// anything and logs the return as not recorded with its book, borrower and
// reason.
TEST_F(UnattendedCloseTest, TheCloseTriesOnceAndLogsTheReturnNotRecorded)
{
    TMainForm& form = StartWithLoans({5});
    RefuseBookFive(form);
    form.Desk().hooks.unattended = [] { return true; };
    asked.clear();
    const auto realStart = std::chrono::steady_clock::now();
    const unsigned long long start = plat::TickCountMs();
    vt::CloseByUser(form);
    const unsigned long long waited = plat::TickCountMs() - start;
    EXPECT_TRUE(vcl::Application->Terminated());
    EXPECT_EQ(asked, std::vector<UnicodeString>{});
    EXPECT_EQ(Tries(), 2) << "the refusal's and the close's";
    EXPECT_GE(waited + 1000, LockWaitMs());
    EXPECT_LE(waited, LockWaitMs() + 3000);
    EXPECT_LT(std::chrono::steady_clock::now() - realStart, std::chrono::seconds(20));
    ExpectLoggedAndNotRecorded();
}

// The close comes under the box of a try of the staff's (F5), as a signal
// during that try's lock wait is seen there: it takes that try for its own,
// tries nothing more and asks nothing more.
TEST_F(UnattendedCloseTest, ACloseUnderATrysBoxTriesNothingMore)
{
    TMainForm& form = StartWithLoans({5});
    RefuseBookFive(form);
    asked.clear();
    whileBoxUp = [&form] {
        form.Desk().hooks.unattended = [] { return true; };
        vt::CloseByUser(form);
    };
    const unsigned long long start = plat::TickCountMs();
    ASSERT_TRUE(vt::PressKey(form, vcl::VK_F5));
    const unsigned long long waited = plat::TickCountMs() - start;
    EXPECT_TRUE(vcl::Application->Terminated());
    ASSERT_EQ(asked.size(), 1u) << "only the box that was up";
    EXPECT_NE(asked[0].find(kWaitNote), UnicodeString::npos);
    EXPECT_EQ(Tries(), 2) << "the refusal's and F5's";
    EXPECT_LE(waited, LockWaitMs() + 3000);
    ExpectLoggedAndNotRecorded();
    // Nothing waits on in the window the close left.
    EXPECT_FALSE(form.Desk().ReturnPending());
}

} // namespace
} // namespace counter_form_test
