/*
 * Checks the lookup from a control's name to the explanation shown when the mouse enters it.
 * MouseEnterHint names a label and its new text, or returns no value, and StatusBarHint shortens
 * the same explanation for the status bar. The tables behind the lookup are also checked for
 * unknown labels, repeated controls and empty texts.
 */
#include "settings/sx41kkset/FieldHints.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(FieldHintsTest, AFieldPutsItsTextIntoItsPagesLabel)
{
    struct Case {
        const char16_t* control;
        const char16_t* label;
        const char16_t* text;
    };
    const Case cases[] = {
        {u"CBseitokasimax1", u"LexpCounter", u"生徒への平常時の貸出制限数を指定します。"},
        {u"CBhuyu_ed", u"LexpCounter", u"冬休みの特別貸出を開始・終了する日付を指定します。"},
        {u"Eclass", u"LexpKobetu", u"追加するデータを入力してエンターキーを押して下さい。"},
        {u"BdelCLfile", u"LexpKobetu", u"クラス名ファイルを削除します。ファイルが無い場合でも問題ありません。"},
        {u"CBkana2", u"Lkensaku_exp",
         u"「カナ拡張」は、「ひらがな」と「カタカナ」や、「へ」と「え」、「を」と「お」、「ゑ」「ヱ」「ゐ」などの置き換"
         u"え検索を実行します。特別な場合以外は効果はありません。"},
        {u"EtestIDbar", u"LexpSystem",
         u"このテキストボックスで、資料で使用するバーコードをスキャンすると、自動的にバーコードの形式を推定します。（あ"
         u"くまでも推定です。）"},
        {u"BresetSKJL", u"Lexptanmatu", u"グリッドのバックアップスケジュールを全てリセットします。"},
        // Backgrounds empty their label.
        {u"Panel3", u"LexpCounter", u""},
        {u"Pbkset", u"Lexptanmatu", u""},
        {u"Panel5", u"Lexptanmatu", u""},
        {u"Pkobetufile", u"LexpKobetu", u""},
    };
    for (const Case& c : cases) {
        const auto change = sx::MouseEnterHint(c.control);
        // A value with an empty text clears the label, while no value leaves it as it is; the
        // background cases need the first of these.
        ASSERT_TRUE(change.has_value()) << plat::ToUtf8(c.control);
        EXPECT_EQ(UnicodeString(change->label), c.label) << plat::ToUtf8(c.control);
        EXPECT_EQ(change->text, c.text) << plat::ToUtf8(c.control);
    }
}

TEST(FieldHintsTest, TheClassNameOptionsLeaveTheLabelAlone)
{
    EXPECT_FALSE(sx::MouseEnterHint(u"RBclassnameOK").has_value());
    EXPECT_FALSE(sx::MouseEnterHint(u"RBclassnameNO").has_value());
    EXPECT_FALSE(sx::MouseEnterHint(u"Eschoolnum").has_value());
}

TEST(FieldHintsTest, EveryHintBelongsToAKnownLabelOnce)
{
    std::set<UnicodeString> labels;
    for (const sx::HintLabel& label : sx::HintLabels())
        labels.insert(label.label);
    std::set<UnicodeString> controls;
    for (const sx::FieldHint& hint : sx::FieldHints()) {
        EXPECT_TRUE(labels.count(hint.label)) << plat::ToUtf8(hint.control);
        // The insertion fails for a name that is already in the set, so a control with two hints
        // is caught here.
        EXPECT_TRUE(controls.insert(hint.control).second) << plat::ToUtf8(hint.control);
        // Texts in this table may not be empty, so the emptying done by the backgrounds does not
        // come from its entries.
        EXPECT_FALSE(UnicodeString(hint.text).empty()) << plat::ToUtf8(hint.control);
    }
    // These two checks go by position, so a change in the order of the labels fails them.
    EXPECT_EQ(sx::HintLabels()[4].startText, UnicodeString());
    EXPECT_EQ(UnicodeString(sx::HintLabels()[0].startText), u"書誌検索にかかわる説明を表示");
}

TEST(FieldHintsTest, TheStatusBarShowsTheFirstSentence)
{
    // The cut comes after the first full stop, which is kept; a background's empty text stays
    // empty.
    EXPECT_EQ(sx::StatusBarHint(u"CBtimer"),
              u"カウンター操作中の画面で、一定時間操作を行わない時、自動的に処理を完了するまでの時間を指定します。");
    EXPECT_EQ(sx::StatusBarHint(u"CBuserbar"), u"利用者のID番号に使用するバーコードの形式を指定します。");
    EXPECT_EQ(sx::StatusBarHint(u"Panel3"), u"");
}

} // namespace
