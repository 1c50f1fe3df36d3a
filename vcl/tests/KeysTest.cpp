// The key chain: menu short cuts, dialog keys, KeyPreview, OnKeyDown,
// OnKeyPress, and what finally reaches the control.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QKeyEvent>
#include <string>
#include <vector>
#include "vcl/Vcl.h"
#include "vcl/impl/Bridge.h"
#include "vcl/testing/FormTest.h"

using namespace vcl;
namespace vt = vcl::testing;

namespace {

using KeysTest = vt::FormTest;
using Log = std::vector<std::string>;

TEST_F(KeysTest, FormPreviewSeesEachKeyBeforeTheControl)
{
    auto& form = Make<TForm>(u"F");
    auto* edit = new TEdit(&form, u"Ekasiuserbar");
    form.SetKeyPreview(true);
    Log log;
    form.OnKeyDown = [&](TObject* s, unsigned short& k, TShiftState) {
        log.push_back((s == &form ? "form down " : "? ") + std::to_string(k));
    };
    form.OnKeyPress = [&](TObject*, char16_t& k) { log.push_back("form press " + std::to_string(k)); };
    edit->OnKeyDown = [&](TObject* s, unsigned short& k, TShiftState) {
        log.push_back((s == edit ? "edit down " : "? ") + std::to_string(k));
    };
    edit->OnKeyPress = [&](TObject*, char16_t& k) {
        log.push_back("edit press " + std::to_string(k) + " text=" + plat::ToUtf8(edit->Text()));
    };
    vt::Show(form);
    vt::Type(*edit, u"a\r");
    EXPECT_EQ(edit->Text(), u"a");
    EXPECT_EQ(log, (Log{"form down 65", "edit down 65", "form press 97", "edit press 97 text=", "form down 13",
                        "edit down 13", "form press 13", "edit press 13 text=a"}));
}

TEST_F(KeysTest, KeyZeroSwallowsTheKey)
{
    auto& form = Make<TForm>(u"F");
    auto* digits = new TEdit(&form, u"Egakunen");
    auto* noF = new TEdit(&form, u"Ekumi");
    digits->OnKeyPress = [](TObject*, char16_t& k) {
        if (k >= u'0' && k <= u'9')
            return;
        if (k != 8)
            k = 0;
    };
    int presses = 0;
    noF->OnKeyDown = [](TObject*, unsigned short& k, TShiftState) {
        if (k == u'F')
            k = 0;
    };
    noF->OnKeyPress = [&](TObject*, char16_t&) { ++presses; };
    vt::Show(form);
    vt::Type(*digits, u"1a2-3");
    vt::Type(*noF, u"fxf");
    EXPECT_EQ(digits->Text(), u"123");
    EXPECT_EQ(noF->Text(), u"x");
    EXPECT_EQ(presses, 1) << "a key swallowed in OnKeyDown brings no OnKeyPress";
}

TEST_F(KeysTest, AKeyChangedByTheHandlerIsTheOneTyped)
{
    auto& form = Make<TForm>(u"F");
    auto* edit = new TEdit(&form, u"Eisbn");
    edit->OnKeyPress = [](TObject*, char16_t& k) {
        if (k >= u'a' && k <= u'z')
            k = static_cast<char16_t>(k - 32);
    };
    vt::Show(form);
    vt::Type(*edit, u"ab9x");
    EXPECT_EQ(edit->Text(), u"AB9X");
}

TEST_F(KeysTest, EnterMovesTheFocusAndTheScanGoesOn)
{
    auto& form = Make<TForm>(u"F");
    auto* number = new TEdit(&form, u"Eschoolnum");
    auto* name = new TEdit(&form, u"Eschoolname");
    number->OnKeyPress = [&](TObject*, char16_t& k) {
        if (k == 13)
            name->SetFocus();
    };
    vt::Show(form);
    vt::Type(*number, u"053\r図書館");
    EXPECT_EQ(number->Text(), u"053");
    EXPECT_EQ(name->Text(), u"図書館");
    EXPECT_EQ(form.ActiveControl(), name);
}

TEST_F(KeysTest, EnterClicksTheDefaultButtonAndEscTheCancelButton)
{
    auto& form = Make<TForm>(u"F");
    auto* edit = new TEdit(&form, u"Euser");
    auto* memo = new TMemo(&form, u"Mdata");
    auto* ok = new TButton(&form, u"Bok");
    auto* cancel = new TButton(&form, u"Bcancel");
    ok->SetDefault(true);
    cancel->SetCancel(true);
    Log log;
    edit->OnKeyPress = [&](TObject*, char16_t& k) { log.push_back("edit " + std::to_string(k)); };
    ok->OnClick = [&](TObject*) { log.push_back("ok"); };
    cancel->OnClick = [&](TObject*) { log.push_back("cancel"); };
    vt::Show(form);
    vt::Type(*edit, u"x\r");
    vt::PressKey(*edit, VK_ESCAPE);
    vt::Type(*memo, u"a\rb"); // a memo keeps Enter for itself
    vt::PressEnter(*cancel);  // a focused button takes Enter itself
    EXPECT_EQ(log, (Log{"edit 120", "ok", "cancel", "cancel"}));
    EXPECT_EQ(memo->Lines().Count(), 2);
    EXPECT_EQ(memo->Lines()[1], u"b");
}

TEST_F(KeysTest, MenuShortCutsComeFirstAndHiddenItemsKeepThem)
{
    auto& form = Make<TForm>(u"F");
    auto* edit = new TEdit(&form, u"Ekasiuserbar");
    auto* menu = new TMainMenu(&form, u"MainMenu1");
    auto* top = new TMenuItem(menu, u"N1");
    top->SetCaption(u"メニュー");
    auto* hidden = new TMenuItem(top, u"N2");
    hidden->SetCaption(u"返却");
    hidden->SetShortCut(ShortCut(VK_F5, {}));
    hidden->SetVisible(false);
    auto* disabled = new TMenuItem(top, u"N3");
    disabled->SetShortCut(ShortCut(VK_F6, {}));
    disabled->SetEnabled(false);
    auto* ctrlS = new TMenuItem(top, u"N4");
    ctrlS->SetShortCut(TextToShortCut(u"Ctrl+S"));
    Log log;
    hidden->OnClick = [&](TObject*) { log.push_back("N2"); };
    disabled->OnClick = [&](TObject*) { log.push_back("N3"); };
    ctrlS->OnClick = [&](TObject*) { log.push_back("N4"); };
    edit->OnKeyDown = [&](TObject*, unsigned short& k, TShiftState) { log.push_back("down " + std::to_string(k)); };
    vt::Show(form);
    vt::PressKey(*edit, VK_F5);
    vt::PressKey(*edit, VK_F6); // disabled: the key goes on to the control
    vt::PressKey(form, u'S', {ssCtrl});
    EXPECT_EQ(log, (Log{"N2", "down 117", "N4"}));
    EXPECT_EQ(edit->Text(), u"") << "Ctrl+S never reached the edit";
}

TEST_F(KeysTest, TabFollowsTabOrderPastWhatCannotTakeTheFocus)
{
    auto& form = Make<TForm>(u"F");
    auto* a = new TEdit(&form, u"A");
    auto* panel = new TPanel(&form, u"P");
    auto* b = new TEdit(panel, u"B");
    auto* hidden = new TEdit(panel, u"Hidden");
    auto* c = new TEdit(&form, u"C");
    auto* noStop = new TButton(&form, u"NoStop");
    auto* off = new TEdit(&form, u"Off");
    hidden->Hide();
    noStop->SetTabStop(false);
    off->SetEnabled(false);
    c->SetTabOrder(0); // now first on the form
    vt::Show(form);
    EXPECT_EQ(form.ActiveControl(), c);
    std::vector<TWinControl*> seen;
    for (int i = 0; i < 4; ++i) {
        vt::PressTab(form);
        seen.push_back(form.ActiveControl());
    }
    EXPECT_EQ(seen, (std::vector<TWinControl*>{a, b, c, a}));
    vt::PressTab(form, true);
    EXPECT_EQ(form.ActiveControl(), c);
}

TEST_F(KeysTest, ALineFeedIsTheEnterKey)
{
    auto& form = Make<TForm>(u"F");
    auto* edit = new TEdit(&form, u"Ekasiuserbar");
    auto* memo = new TMemo(&form, u"Mdata");
    std::vector<int> keys;
    edit->OnKeyDown = [&](TObject*, unsigned short& k, TShiftState) { keys.push_back(k); };
    edit->OnKeyPress = [&](TObject*, char16_t& k) { keys.push_back(-static_cast<int>(k)); };
    vt::Show(form);
    // What a scanner set to send LF, or `xdotool type "\n"`, delivers.
    auto sendLinefeed = [](QWidget* w) {
        QKeyEvent lf(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("\n"));
        QCoreApplication::sendEvent(w, &lf);
    };
    vt::Focus(*edit);
    sendLinefeed(edit->Handle());
    EXPECT_EQ(keys, (std::vector<int>{VK_RETURN, -13}));
    vt::Type(*memo, u"a");
    sendLinefeed(memo->Handle());
    vt::Type(*memo, u"b");
    EXPECT_EQ(memo->Lines().Count(), 2) << "a memo gets its new line";
}

TEST_F(KeysTest, MaxLengthLimitsTypingOnly)
{
    auto& form = Make<TForm>(u"F");
    auto* edit = new TEdit(&form, u"Eschoolnum");
    edit->SetMaxLength(3);
    vt::Show(form);
    vt::Type(*edit, u"12345");
    EXPECT_EQ(edit->Text(), u"123");
    edit->SetText(u"987654"); // code is not limited
    EXPECT_EQ(edit->Text(), u"987654");
    edit->SelectAll();
    vt::Type(*edit, u"5"); // typing over a selection stays within the limit
    EXPECT_EQ(edit->Text(), u"5");
}

TEST_F(KeysTest, NumbersOnlyAndCharCase)
{
    auto& form = Make<TForm>(u"F");
    auto* number = new TEdit(&form, u"Etanmatu");
    number->SetNumbersOnly(true);
    auto* code = new TEdit(&form, u"Ecode");
    code->SetCharCase(ecUpperCase);
    vt::Show(form);
    vt::Type(*number, u"4a2");
    vt::Type(*code, u"ab1c");
    EXPECT_EQ(number->Text(), u"42");
    EXPECT_EQ(code->Text(), u"AB1C");
}

TEST_F(KeysTest, InputMethodTextArrivesAsTypedCharacters)
{
    auto& form = Make<TForm>(u"F");
    auto* edit = new TEdit(&form, u"Eschoolname");
    std::u16string pressed;
    edit->OnKeyPress = [&](TObject*, char16_t& k) {
        pressed.push_back(k);
        if (k == u'x')
            k = 0;
    };
    vt::Show(form);
    vt::Compose(*edit, u"としょ");
    EXPECT_EQ(edit->CompositionText(), u"としょ");
    EXPECT_EQ(edit->Text(), u"");
    vt::Commit(*edit, u"図x書");
    EXPECT_EQ(pressed, u"図x書");
    EXPECT_EQ(edit->Text(), u"図書");
    EXPECT_EQ(edit->CompositionText(), u"");
}

TEST_F(KeysTest, KeysSentToTheFocusedControl)
{
    auto& form = Make<TForm>(u"F");
    new TEdit(&form, u"E1");
    auto* second = new TEdit(&form, u"E2");
    vt::Show(form);
    second->SetFocus();
    Application->SendKeyToFocused(u'7');
    Application->SendVirtualKey(VK_BACK);
    Application->SendKeyToFocused(u'8');
    EXPECT_EQ(second->Text(), u"8");
}

TEST_F(KeysTest, TypingIntoAnEditableComboSelectsTheItemSpelledOut)
{
    auto& form = Make<TForm>(u"F");
    auto* combo = new TComboBox(&form, u"CBmise");
    combo->Items().SetCommaText(u"1,12,123");
    std::vector<int> indexes;
    combo->OnChange = [&](TObject*) { indexes.push_back(combo->ItemIndex()); };
    vt::Show(form);
    vt::Type(*combo, u"124");
    EXPECT_EQ(combo->Text(), u"124");
    EXPECT_EQ(indexes, (std::vector<int>{0, 1, -1}));
}

struct KeyCase {
    int qtKey;
    Qt::KeyboardModifiers mods;
    unsigned short vk;
};

TEST(KeyMapping, QtKeysGiveTheVirtualKeysHandlersCompare)
{
    const KeyCase cases[] = {
        {Qt::Key_Return, Qt::NoModifier, VK_RETURN}, {Qt::Key_Enter, Qt::KeypadModifier, VK_RETURN},
        {Qt::Key_Escape, Qt::NoModifier, VK_ESCAPE}, {Qt::Key_Backtab, Qt::ShiftModifier, VK_TAB},
        {Qt::Key_F1, Qt::NoModifier, VK_F1},         {Qt::Key_F12, Qt::NoModifier, VK_F12},
        {Qt::Key_A, Qt::ShiftModifier, u'A'},        {Qt::Key_5, Qt::NoModifier, u'5'},
        {Qt::Key_5, Qt::KeypadModifier, VK_NUMPAD5}, {Qt::Key_Minus, Qt::NoModifier, VK_OEM_MINUS},
        {Qt::Key_Delete, Qt::NoModifier, VK_DELETE}, {Qt::Key_PageDown, Qt::NoModifier, VK_NEXT},
        {Qt::Key_Exclam, Qt::ShiftModifier, u'1'},   {Qt::Key_unknown, Qt::NoModifier, VK_PROCESSKEY},
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(impl::VkFromQt(c.qtKey, c.mods), c.vk) << "Qt key " << c.qtKey;
    for (unsigned short vk : {VK_RETURN, VK_F5, VK_ESCAPE, VK_DELETE, static_cast<unsigned short>(u'Q')})
        EXPECT_EQ(impl::VkFromQt(impl::QtKeyFromVk(vk), Qt::NoModifier), vk);
}

TEST(KeyMapping, ShortCutTexts)
{
    EXPECT_EQ(ShortCutToText(ShortCut(VK_F1, {})), u"F1");
    EXPECT_EQ(ShortCutToText(ShortCut(VK_F10, {ssShift})), u"Shift+F10");
    EXPECT_EQ(ShortCutToText(ShortCut(u'S', {ssCtrl, ssAlt})), u"Ctrl+Alt+S");
    EXPECT_EQ(ShortCutToText(ShortCut(VK_DELETE, {})), u"Del");
    EXPECT_EQ(TextToShortCut(u"Ctrl+S"), static_cast<TShortCut>(scCtrl | u'S'));
    EXPECT_EQ(TextToShortCut(u"Shift+F10"), static_cast<TShortCut>(scShift | VK_F10));
    EXPECT_EQ(TextToShortCut(u"F13"), scNone);
    EXPECT_EQ(TextToShortCut(u""), scNone);
}

} // namespace
