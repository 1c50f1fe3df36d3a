// ImeMode: barcode fields without the input method; the reading of what was converted.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <string>
#include <vector>
#include "vcl/Vcl.h"
#include "vcl/impl/Bridge.h"
#include "vcl/testing/FormTest.h"

using namespace vcl;
namespace vt = vcl::testing;

namespace {

using InputMethodTest = vt::FormTest;

bool InputMethodOn(QWidget* w)
{
    return w->testAttribute(Qt::WA_InputMethodEnabled) && w->inputMethodQuery(Qt::ImEnabled).toBool();
}

TEST_F(InputMethodTest, OffTakesTheInputMethodAwayFromTheField)
{
    auto& form = Make<TForm>(u"F");
    auto* barcode = new TEdit(&form, u"Ebarcode");
    barcode->SetImeMode(imDisable);
    auto* id = new TComboBox(&form, u"CBnendo");
    id->SetTop(30);
    id->SetImeMode(imClose);
    auto* note = new TMemo(&form, u"Mnote");
    note->SetTop(60);
    note->SetImeMode(imSAlpha);
    auto* title = new TEdit(&form, u"EbookN");
    title->SetTop(160);
    title->SetImeMode(imHira);
    vt::Show(form);

    QWidget* barcodeWidget = impl::Access::Widget(barcode);
    EXPECT_FALSE(InputMethodOn(barcodeWidget));
    EXPECT_TRUE(barcodeWidget->inputMethodHints() & Qt::ImhLatinOnly);
    EXPECT_FALSE(InputMethodOn(static_cast<QComboBox*>(impl::Access::Widget(id))->lineEdit()));
    EXPECT_FALSE(InputMethodOn(impl::Access::Widget(note)));
    EXPECT_TRUE(InputMethodOn(impl::Access::Widget(title)));
    EXPECT_EQ(barcode->ImeMode(), imDisable);

    // Qt decides afresh on these changes; the field stays as set.
    barcode->SetReadOnly(true);
    barcode->SetReadOnly(false);
    EXPECT_FALSE(InputMethodOn(barcodeWidget));
    id->SetStyle(csDropDownList);
    id->SetStyle(csDropDown);
    EXPECT_FALSE(InputMethodOn(static_cast<QComboBox*>(impl::Access::Widget(id))->lineEdit()));

    // A scanner's keys arrive as typed; no input method can reach the field.
    std::u16string entered;
    barcode->OnKeyPress = [&](TObject*, char16_t& k) { entered.push_back(k); };
    vt::Type(*barcode, u"0012345");
    EXPECT_EQ(barcode->Text(), u"0012345");
    EXPECT_EQ(entered, u"0012345");
    EXPECT_NONFATAL_FAILURE(vt::Compose(*barcode, u"あ"), "input method is off");

    barcode->SetImeMode(imOpen);
    EXPECT_TRUE(InputMethodOn(barcodeWidget));
    EXPECT_FALSE(barcodeWidget->inputMethodHints() & Qt::ImhLatinOnly);
}

TEST_F(InputMethodTest, ACommitCarriesTheKanaTypedBeforeConversion)
{
    auto& form = Make<TForm>(u"F");
    auto* writer = new TEdit(&form, u"EwriterN");
    std::vector<std::string> log;
    writer->OnImeCommit = [&](TObject* sender, const UnicodeString& text, const UnicodeString& reading) {
        EXPECT_EQ(sender, writer);
        log.push_back("commit " + plat::ToUtf8(text) + " " + plat::ToUtf8(reading));
    };
    writer->OnKeyPress = [&](TObject*, char16_t& k) { log.push_back("key " + plat::ToUtf8(std::u16string(1, k))); };
    vt::Show(form);
    ASSERT_TRUE(vt::ImeConvert(*writer, u"やまだ", u"山田"));
    EXPECT_EQ(log, (std::vector<std::string>{"commit 山田 ﾔﾏﾀﾞ", "key 山", "key 田"}));
    EXPECT_EQ(writer->Text(), u"山田");

    struct Case {
        const char16_t* typed;
        const char16_t* committed;
        const char16_t* reading; // as Windows reports a reading: half-width katakana
    };
    const Case cases[] = {
        {u"がっこう", u"学校", u"ｶﾞｯｺｳ"},          {u"ぱーてぃー", u"パーティー", u"ﾊﾟｰﾃｨｰ"},
        {u"ヴぃーなす", u"ヴィーナス", u"ｳﾞｨｰﾅｽ"}, {u"とうきょう、おおさか。", u"東京、大阪。", u"ﾄｳｷｮｳ､ｵｵｻｶ｡"},
        {u"ゐゑをん", u"ゐゑをん", u"ｲｴｦﾝ"},       {u"ﾊﾟﾝ", u"パン", u"ﾊﾟﾝ"},
    };
    for (const Case& c : cases) {
        UnicodeString reading;
        writer->OnImeCommit = [&](TObject*, const UnicodeString&, const UnicodeString& r) { reading = r; };
        vt::ImeConvert(*writer, c.typed, c.committed);
        EXPECT_EQ(reading, c.reading) << plat::ToUtf8(c.typed);
    }

    // Kana committed as typed is its own reading; text that never showed kana has none.
    UnicodeString reading = u"?";
    writer->OnImeCommit = [&](TObject*, const UnicodeString&, const UnicodeString& r) { reading = r; };
    vt::Commit(*writer, u"ひらがな");
    EXPECT_EQ(reading, u"ﾋﾗｶﾞﾅ");
    vt::Compose(*writer, u"abc");
    vt::Commit(*writer, u"ＡＢＣ");
    EXPECT_EQ(reading, u"");
}

TEST_F(InputMethodTest, MemosAndComboBoxesHearCommitsToo)
{
    auto& form = Make<TForm>(u"F");
    auto* memo = new TMemo(&form, u"Mnaiyou");
    auto* combo = new TComboBox(&form, u"CBpub");
    combo->SetTop(100);
    std::vector<UnicodeString> readings;
    auto hear = [&](TObject*, const UnicodeString&, const UnicodeString& r) { readings.push_back(r); };
    memo->OnImeCommit = hear;
    combo->OnImeCommit = hear;
    vt::Show(form);
    vt::ImeConvert(*memo, u"ほん", u"本");
    vt::ImeConvert(*combo, u"しゅっぱん", u"出版");
    EXPECT_EQ(readings, (std::vector<UnicodeString>{u"ﾎﾝ", u"ｼｭｯﾊﾟﾝ"}));
    EXPECT_EQ(memo->Text(), u"本");
    EXPECT_EQ(combo->Text(), u"出版");
}

} // namespace
