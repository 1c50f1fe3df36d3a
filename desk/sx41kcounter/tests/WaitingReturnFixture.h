#pragma once
// The desk with pupil 0's books lent at another desk of the terminal, and
// another terminal holding the book records' lock: what a return that waits
// meets, and how it is seen from the window and the files.
#include <cstdint>
#include <ostream>
#include <vector>

#include "CounterFormFixture.h"
#include "common/LockFiles.h"
#include "desk/CounterDesk.h"
#include "lending/LendingHistories.h"
#include "lending/LoanCommit.h"
#include "platform/FileIO.h"

namespace counter_form_test {

// One event of history B.
struct Event {
    int n = 0;
    std::uint64_t user = 0;
    int event = 0; // 1 loan, 0 return
    bool operator==(const Event&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Event& e)
{
    return out << (e.event == 1 ? "loan " : "return ") << e.n << " " << e.user;
}

inline constexpr std::uint64_t kPupil0 = 1123260001u;
inline constexpr std::uint64_t kPupil1 = 1123250001u;
inline constexpr std::uint64_t kPupil2 = 1123240001u;

// What the refused return's box says besides the refusal: that it waits, and how it is tried again.
inline constexpr const char16_t* kWaitNote = u"この返却は保留されています。処理確定（F5）";

class WaitingReturnTest : public CounterFormTest {
protected:
    // The desk, once pupil 0 has borrowed the books at another desk of the terminal.
    TMainForm& StartWithLoans(std::initializer_list<int> books)
    {
        TMainForm& form = Start();
        sx::desk::CounterDesk other;
        other.view.userField = Pupil(0);
        other.UserFieldEnter();
        for (int n : books) {
            other.view.lendingBookField = BookCode(n);
            other.LendingBookEnter();
            EXPECT_EQ(BookRecord(n).lentFlag, 1) << n;
        }
        return form;
    }

    std::vector<Event> EventsB() const
    {
        const std::string b = HistoryB();
        std::vector<Event> events;
        for (std::size_t at = 0; at + sx::lending::kLendingLogRecordBytes <= b.size();
             at += sx::lending::kLendingLogRecordBytes)
            events.push_back({plat::GetI32(b, at), plat::GetU64(b, at + 8), plat::GetI16(b, at + 16)});
        return events;
    }

    // Another terminal holds the book records' lock.
    void HoldRecordLock() const { tree.Write(u"\\SHELVXGYO\\HAITA41\\BKkasi0_H.txt", "2\r\n"); }
    void FreeRecordLock() const { plat::DeleteFile(u"\\SHELVXGYO\\HAITA41\\BKkasi0_H.txt"); }
    // The boxes since the last ClearMessages are one: the refusal of the held
    // lock, saying whether the return waits (and naming `also`, when given).
    ::testing::AssertionResult OneRefusalShown(UnicodeStringView also = {}, bool waits = true) const
    {
        const std::vector<UnicodeString> texts = script.Texts();
        if (texts.size() == 1 && texts[0].starts_with(sx::lending::kLoanRecordLockMessage) &&
            texts[0].find(u"BKkasi0") != UnicodeString::npos &&
            (texts[0].find(kWaitNote) != UnicodeString::npos) == waits && texts[0].find(also) != UnicodeString::npos)
            return ::testing::AssertionSuccess();
        ::testing::AssertionResult out = ::testing::AssertionFailure() << texts.size() << " box(es):";
        for (const UnicodeString& text : texts)
            out << " \"" << plat::ToUtf8(text) << "\"";
        return out;
    }
};

// ---- a return that could not be recorded ---------------------------------

enum class Try { F5, ConfirmButton, TabToLending, TimeOut };

class RefusedReturnTest : public WaitingReturnTest {
protected:
    int LockMode() const override { return 3; }

    void Do(TMainForm& form, Try what)
    {
        switch (what) {
        case Try::F5: ASSERT_TRUE(vt::PressKey(form, vcl::VK_F5)); break;
        case Try::ConfirmButton: ASSERT_TRUE(vt::Click(*form.Bhensyori)); break;
        case Try::TabToLending: ASSERT_TRUE(vt::SelectTab(*form.PCcounter, *form.TSkasi)); break;
        case Try::TimeOut:
            ASSERT_GT(form.Desk().tickLimit, 0);
            for (int tick = 0; tick < form.Desk().tickLimit; ++tick)
                ASSERT_TRUE(vt::FireTimer(*form.Tchecker)) << tick;
            break;
        }
    }

    // Pupil 0's book 5 refused on the return page (another terminal holds
    // the records' lock): it waits, its line shown.
    UnicodeString RefuseBookFive(TMainForm& form)
    {
        EXPECT_TRUE(vt::PressKey(form, vcl::VK_F2));
        HoldRecordLock();
        script.ClearMessages();
        EXPECT_TRUE(Scan(*form.Ehensiryoubar, BookCode(5)));
        EXPECT_TRUE(OneRefusalShown());
        const UnicodeString line = form.Lhenuserinfo->Caption();
        EXPECT_EQ(line, u"動物の図書館 5//1年1組1席：山田　太郎/,1123260001,000005");
        return line;
    }

    // The return of book 5 waits, on the return page, for F5 and the timer.
    void ExpectWaiting(TMainForm& form, const UnicodeString& line)
    {
        EXPECT_EQ(form.Lhenuserinfo->Caption(), line);
        EXPECT_TRUE(form.Bhensyori->Enabled());
        EXPECT_TRUE(form.N14->Visible());
        EXPECT_EQ(form.PCcounter->ActivePage(), form.TShen);
        EXPECT_EQ(form.ProcessState(), 3);
        EXPECT_TRUE(form.Tchecker->Enabled());
        EXPECT_EQ(BookRecord(5).lentFlag, 1);
    }
};

} // namespace counter_form_test
