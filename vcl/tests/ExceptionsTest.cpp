// The one catch: a handler that throws shows its message and the program goes on.
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>
#include "vcl/Vcl.h"
#include "vcl/testing/FormTest.h"

using namespace vcl;
namespace vt = vcl::testing;

namespace {

using ExceptionsTest = vt::FormTest;

// The four handlers fail from four different events: a click, a key press, a combo change and a
// timer. The script takes each box in place of the user and records it, so the texts can be
// compared in the order in which the handlers failed.
TEST_F(ExceptionsTest, AThrowingHandlerShowsItsMessageAndTheWindowLives)
{
    auto& form = Make<TForm>(u"TMainForm");
    auto* save = new TButton(&form, u"Bsave");
    save->OnClick = [](TObject*) { throw Exception(u"登録できません。"); };
    auto* next = new TButton(&form, u"Bnext");
    next->SetTop(40);
    int nextClicks = 0;
    next->OnClick = [&](TObject*) { ++nextClicks; };
    auto* code = new TEdit(&form, u"Ecode");
    code->SetTop(80);
    // Throws a standard exception with a narrow string, where the other handlers throw the
    // library's own type. The same text is expected from the script as a UnicodeString, so this
    // covers the conversion too.
    code->OnKeyPress = [](TObject*, char16_t& key) {
        if (key == u'x')
            throw std::runtime_error("使えない文字です。");
    };
    auto* kind = new TComboBox(&form, u"CBkind");
    kind->SetTop(120);
    kind->Items().SetCommaText(u"0,1");
    kind->OnChange = [](TObject*) { throw Exception(u"種別を変更できません。"); };
    auto* clock = new TTimer(&form, u"Timer1");
    clock->OnTimer = [](TObject*) { throw Exception(u"時刻を読めません。"); };
    vt::Show(form);

    // These two are ASSERTs because the lines below index Messages()[0], which must not be read
    // from an empty list.
    ASSERT_TRUE(vt::Click(*save));
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(script.Messages()[0].Text, u"登録できません。");
    EXPECT_EQ(script.Messages()[0].Caption, Application->Title());
    EXPECT_EQ(script.Messages()[0].Flags, MB_OK | MB_ICONSTOP);
    EXPECT_TRUE(form.Visible());

    // The program goes on: further events reach their handlers.
    vt::Click(*next);
    EXPECT_EQ(nextClicks, 1);
    vt::Type(*code, u"axb");
    // Of "axb", a is typed, x makes the handler throw and is dropped, and b is typed, which leaves
    // "ab".
    EXPECT_EQ(code->Text(), u"ab") << "the key whose handler failed is not typed, the next ones are";
    vt::Choose(*kind, 1);
    vt::FireTimer(*clock);
    EXPECT_EQ(script.Texts(), (std::vector<UnicodeString>{u"登録できません。", u"使えない文字です。",
                                                          u"種別を変更できません。", u"時刻を読めません。"}));
    // Four boxes have been recorded by now, one for each failing handler, so this second click on
    // the same button makes the fifth.
    vt::Click(*save);
    EXPECT_EQ(script.Messages().size(), 5u) << "the same handler fails again, not once for all";
    EXPECT_TRUE(form.Visible());
}

TEST_F(ExceptionsTest, AbortEndsAHandlerWithoutAMessage)
{
    auto& form = Make<TForm>(u"F");
    auto* go = new TButton(&form, u"Bgo");
    bool after = false;
    // Abort leaves the handler by an exception, so the assignment after it must not run. Checking
    // the flag as well as the empty message list tells a silent end from an Abort that simply
    // returned.
    go->OnClick = [&](TObject*) {
        Abort();
        after = true;
    };
    vt::Show(form);
    vt::Click(*go);
    EXPECT_FALSE(after);
    EXPECT_TRUE(script.Messages().empty());
}

TEST_F(ExceptionsTest, OnExceptionTakesTheExceptionInsteadOfTheBox)
{
    auto& form = Make<TForm>(u"F");
    auto* go = new TButton(&form, u"Bgo");
    go->OnClick = [](TObject*) { throw Exception(u"失敗"); };
    std::vector<std::pair<TObject*, UnicodeString>> seen;
    // The exception is only lent for the call, so its text is copied out here and compared after
    // the click has returned.
    Application->OnException = [&](TObject* sender, const std::exception& e) {
        seen.emplace_back(sender, ExceptionMessage(e));
    };
    vt::Show(form);
    vt::Click(*go);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, go);
    EXPECT_EQ(seen[0].second, u"失敗");
    EXPECT_TRUE(script.Messages().empty());

    // A failing OnException still ends in a box rather than in the event loop.
    Application->OnException = [](TObject*, const std::exception&) { throw Exception(u"記録できません。"); };
    // The click still throws its own text, but the box shows the one thrown by OnException: the
    // handler had already taken the first exception over.
    vt::Click(*go);
    EXPECT_EQ(script.Texts(), (std::vector<UnicodeString>{u"記録できません。"}));
}

TEST_F(ExceptionsTest, AnOnExitThatThrowsKeepsTheUserInTheField)
{
    auto& form = Make<TForm>(u"F");
    auto* year = new TEdit(&form, u"Enendo");
    auto* month = new TEdit(&form, u"Etuki");
    month->SetTop(40);
    // Throws only while the field is empty. The first attempt to leave therefore fails, and the
    // one after typing 2026 succeeds.
    year->OnExit = [&](TObject*) {
        if (year->Text().empty())
            throw Exception(u"年度を入力して下さい。");
    };
    int entered = 0;
    month->OnEnter = [&](TObject*) { ++entered; };
    vt::Show(form);
    ASSERT_EQ(form.ActiveControl(), year);
    vt::Focus(*month);
    EXPECT_EQ(script.Texts(), (std::vector<UnicodeString>{u"年度を入力して下さい。"}));
    EXPECT_EQ(form.ActiveControl(), year);
    // The failed exit stops the change of focus before the next field hears of it, so its OnEnter
    // has not run. After the successful exit it has run exactly once.
    EXPECT_EQ(entered, 0);
    vt::Type(*year, u"2026");
    vt::Focus(*month);
    EXPECT_EQ(form.ActiveControl(), month);
    EXPECT_EQ(entered, 1);
}

class TItiranDialog : public TForm {
public:
    explicit TItiranDialog(TComponent* owner) : TForm(owner, u"ItiranDialog")
    {
        // Set in the constructor because OnCreate runs before Make returns, too early for a test
        // to assign it. The exception must not stop Make from handing back a form that can still
        // be shown.
        OnCreate = [](TObject*) { throw Exception(u"一覧を読めません。"); };
        OnShow = [this](TObject*) { shown = true; };
    }
    bool shown = false;
};

TEST_F(ExceptionsTest, AFailingOnCreateShowsItsMessageAndTheFormStays)
{
    auto& form = Make<TItiranDialog>();
    vt::Show(form);
    EXPECT_EQ(script.Texts(), (std::vector<UnicodeString>{u"一覧を読めません。"}));
    EXPECT_TRUE(form.shown);
    EXPECT_TRUE(form.Visible());
}

} // namespace
