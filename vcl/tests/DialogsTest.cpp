// The dialog service: the script's rules, and the program's real Qt dialogs.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include "vcl/Vcl.h"
#include "vcl/impl/Bridge.h"
#include "vcl/testing/FormTest.h"

using namespace vcl;
namespace vt = vcl::testing;

namespace {

using DialogsTest = vt::FormTest;

// Three boxes are shown but only two answers are queued. The first offers nothing but OK, so it
// must leave both for the questions, which take them in order: IDYES, then IDNO.
TEST_F(DialogsTest, OkBoxesNeedNoAnswerAndQuestionsTakeTheQueue)
{
    script.Answer(IDYES);
    // An answer queued with a text also checks the question: the box that takes it must show this
    // text, or the test fails.
    script.Answer(IDNO, u"設定が変更されています。\n変更を保存します、よろしいか？");
    EXPECT_EQ(Application->MessageBox(u"更新しました。", u"", MB_OK), IDOK);
    EXPECT_EQ(Application->MessageBox(u"Webからダウンロードしますか?", u"更新の確認", MB_YESNO | MB_ICONQUESTION),
              IDYES);
    EXPECT_EQ(
        Application->MessageBox(u"設定が変更されています。\n変更を保存します、よろしいか？", u"保存の確認", MB_YESNO),
        IDNO);
    // OK boxes are recorded too, so the first question is at index 1. The size is asserted because
    // the next line indexes the list.
    ASSERT_EQ(script.Messages().size(), 3u);
    const vt::ShownMessage& q = script.Messages()[1];
    EXPECT_EQ(q.Caption, u"更新の確認");
    EXPECT_EQ(q.Flags, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(q.Answer, IDYES);
    // ShowMessage has no caption argument and shows the application's title, which therefore has
    // to be set before the call.
    Application->SetTitle(u"簡単環境設定");
    ShowMessage(u"不正な値です！");
    EXPECT_EQ(script.LastMessage()->Caption, u"簡単環境設定");
    EXPECT_EQ(script.LastMessage()->Text, u"不正な値です！");
}

TEST_F(DialogsTest, AnUnscriptedQuestionFailsAndTakesTheDefaultButton)
{
    // Zero is no button's id, so the IDNO below can only have come from the box. MB_DEFBUTTON2
    // makes the second button of Yes/No the default, hence No. EXPECT_NONFATAL_FAILURE wants
    // exactly one failure containing the given text.
    int answer = 0;
    EXPECT_NONFATAL_FAILURE(answer = Application->MessageBox(u"削除しますか?", u"確認", MB_YESNO | MB_DEFBUTTON2),
                            "unscripted question");
    EXPECT_EQ(answer, IDNO);
    // The fallback answers a question that finds the queue empty, without a failure. It stays set
    // for the box after this one, which has no Yes button and so fails all the same.
    script.SetFallbackAnswer(IDYES);
    EXPECT_EQ(Application->MessageBox(u"削除しますか?", u"確認", MB_YESNO), IDYES);
    // A fallback the box does not offer does not count.
    EXPECT_NONFATAL_FAILURE(Application->MessageBox(u"再試行?", u"", MB_RETRYCANCEL), "unscripted question");
}

TEST_F(DialogsTest, AWrongAnswerOrTextFailsTheTest)
{
    // IDYES is not on an OK/Cancel box. The failure is reported and the call still returns the
    // default button, here the first: IDOK.
    script.Answer(IDYES);
    int answer = 0;
    EXPECT_NONFATAL_FAILURE(answer = Application->MessageBox(u"続けますか?", u"", MB_OKCANCEL), "not a button");
    EXPECT_EQ(answer, IDOK);
    // Here the button is valid and only the text differs, so the failure comes from the comparison
    // of texts.
    script.Answer(IDOK, u"ある文");
    EXPECT_NONFATAL_FAILURE(Application->MessageBox(u"別の文", u"", MB_OKCANCEL), "was expected");
}

TEST_F(DialogsTest, WhatWasQueuedButNeverAskedForFails)
{
    // The three kinds of leftovers (answers, files, modal handlers) are left one at a time, so
    // each report is tied to its own queue.
    script.Answer(IDYES, u"保存しますか?");
    EXPECT_NONFATAL_FAILURE(script.ExpectAllUsed(), "no question came");
    script.QueueFile(u"/tmp/a.csv");
    EXPECT_NONFATAL_FAILURE(script.ExpectAllUsed(), "file dialog");
    script.OnModal(u"TBKDialog", [](TForm&) {});
    EXPECT_NONFATAL_FAILURE(script.ExpectAllUsed(), "no modal form came");
    script.ExpectAllUsed(); // each report starts the queues afresh
}

TEST_F(DialogsTest, MessageDlgUsesTheTypesCaptionAndModalResults)
{
    // MessageDlg goes through the same script as MessageBox. The answer is queued as a Windows id
    // and comes back as a modal result, IDYES as mrYes, while mtConfirmation adds the question
    // icon to the flags.
    script.Answer(IDYES);
    EXPECT_EQ(MessageDlg(u"保存しますか?", mtConfirmation, mbYesNo), mrYes);
    EXPECT_EQ(script.LastMessage()->Caption, u"確認");
    EXPECT_EQ(script.LastMessage()->Flags, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(MessageDlg(u"失敗しました。", mtError, TMsgDlgButtons{mbOK}), mrOk);
    EXPECT_EQ(script.LastMessage()->Caption, u"エラー");
}

TEST_F(DialogsTest, FileFontAndColourDialogsReturnWhatIsQueued)
{
    auto& form = Make<TForm>(u"F");
    auto* open = new TOpenDialog(&form, u"OpenDialog1");
    open->SetFilter(u"CSV (*.csv)|*.csv|すべて (*.*)|*.*");
    open->SetInitialDir(u"/srv/data");
    open->SetTitle(u"取り込むファイル");
    // The second argument is the filter the user picked, counted from 1: 2 stands for the "*.*"
    // entry.
    script.QueueFile(u"/srv/data/利用者.csv", 2);
    script.QueueFileCancel();
    ASSERT_TRUE(open->Execute());
    EXPECT_EQ(open->FileName(), u"/srv/data/利用者.csv");
    EXPECT_EQ(open->FilterIndex(), 2);
    EXPECT_FALSE(open->Execute());
    EXPECT_EQ(open->FileName(), u"/srv/data/利用者.csv") << "a cancel keeps the last name";
    ASSERT_EQ(script.FileRequests().size(), 2u);
    EXPECT_FALSE(script.FileRequests()[0].Save);
    EXPECT_EQ(script.FileRequests()[0].Title, u"取り込むファイル");
    auto* save = new TSaveDialog(&form, u"SaveDialog1");
    script.QueueFile(u"/tmp/out.txt");
    EXPECT_TRUE(save->Execute());
    // Both open requests were recorded, the cancelled one as well, so the save request is the
    // third, at index 2.
    EXPECT_TRUE(script.FileRequests()[2].Save);

    auto* fontDialog = new TFontDialog(&form, u"FontDialog1");
    TFont big;
    big.SetSize(20);
    script.QueueFont(big);
    script.QueueFontCancel();
    EXPECT_TRUE(fontDialog->Execute());
    EXPECT_EQ(fontDialog->Font().Size(), 20);
    EXPECT_FALSE(fontDialog->Execute());
    auto* colour = new TColorDialog(&form, u"ColorDialog1");
    script.QueueColor(clTeal);
    EXPECT_TRUE(colour->Execute());
    EXPECT_EQ(colour->Color(), clTeal);
    // The one queued colour is used up. A dialog with nothing queued reports a failure, unlike one
    // with a queued cancel, which just returns false.
    EXPECT_NONFATAL_FAILURE(colour->Execute(), "unscripted colour dialog");
}

// The program's dialogs, driven the way a user would answer them.
class QtDialogsTest : public vt::FormTest {
protected:
    void SetUp() override
    {
        vt::FormTest::SetUp();
        // Without a service the program's own dialogs run. This comes after the base's set-up so
        // that nothing done there replaces it.
        Application->SetDialogService(nullptr);
    }
    void TearDown() override
    {
        // The script goes back in before the base's tear-down, which then finds the fixture in its
        // usual state.
        script.Install();
        vt::FormTest::TearDown();
    }
    // Presses the button with this text on the message box once it shows;
    // `seen` gets the box's button texts in sorted order (the style lays them out).
    static void PressLater(const QString& buttonText, QStringList* seen)
    {
        // Call this before the box opens: MessageBox blocks, and the timer fires inside the box's
        // own event loop. The capture copies the text, since the caller's temporary is gone by
        // then; `seen` is copied as a pointer and must outlive the box. The texts are read before
        // the click, which closes the box. A text that matches no button clicks nothing, and the
        // box goes on waiting.
        QTimer::singleShot(0, [=] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            for (QAbstractButton* b : box->buttons())
                seen->append(b->text());
            seen->sort();
            for (QAbstractButton* b : box->buttons())
                if (b->text() == buttonText)
                    b->click();
        });
    }
};

TEST_F(QtDialogsTest, MessageBoxesSpeakJapaneseAndAnswerAsWindowsDoes)
{
    QStringList seen;
    PressLater(QStringLiteral("いいえ"), &seen);
    EXPECT_EQ(Application->MessageBox(u"保存しますか?", u"保存の確認", MB_YESNO), IDNO);
    // Sorting goes by character code: hiragana before katakana, so い, は, then キ in the
    // three-button box below.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("いいえ"), QStringLiteral("はい")}));
    // PressLater appends, so the list is emptied before each further box.
    seen.clear();
    PressLater(QStringLiteral("キャンセル"), &seen);
    EXPECT_EQ(Application->MessageBox(u"続けますか?", u"", MB_YESNOCANCEL | MB_ICONWARNING), IDCANCEL);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("いいえ"), QStringLiteral("はい"), QStringLiteral("キャンセル")}));
    seen.clear();
    PressLater(QStringLiteral("OK"), &seen);
    EXPECT_EQ(Application->MessageBox(u"更新しました。", u"", MB_OKCANCEL), IDOK);
}

TEST_F(QtDialogsTest, ShowModalRunsANestedLoopUntilModalResultIsSet)
{
    auto& main = Make<TForm>(u"MainForm");
    auto& dialog = Make<TForm>(u"TBKDialog");
    vt::Show(main);
    int activations = 0;
    // Assigned after Show, so the activation at first showing is not counted and the 1 below is
    // the return from the dialog.
    main.OnActivate = [&](TObject*) { ++activations; };
    // Queued before ShowModal, which does not return until a result is set. The timer therefore
    // runs in the nested loop, where the dialog is already visible and modal.
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(dialog.Visible());
        EXPECT_TRUE(dialog.Modal());
        dialog.SetModalResult(mrYes);
    });
    EXPECT_EQ(dialog.ShowModal(), mrYes);
    EXPECT_FALSE(dialog.Visible());
    EXPECT_EQ(activations, 1) << "the main form is active again";
}

} // namespace
