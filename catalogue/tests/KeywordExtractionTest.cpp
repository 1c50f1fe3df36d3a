/*
 * Follows catalogue fields on their way to keywords and on into index files. A table of sources
 * drives the main test: each case builds its keywords with the standard settings, files them for
 * one record number and compares both the list and the lines on disk. The remaining tests take the
 * stages one at a time, from the choice of fields and the dictionaries to brackets, letter
 * normalising and the removal of texts that begin their neighbour. A build object can be used
 * again for a whole record, since BuildRecordKeywords starts afresh, while the single Add calls
 * accumulate.
 */
#include "catalogue/KeywordExtraction.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "catalogue/KeywordIndex.h"
#include "common/LockFiles.h"
#include "platform/Encoding.h"
#include "platform/StringList.h"
#include "platform/testing/TempTree.h"

namespace {

using plat::testing::TempTree;
using Words = std::vector<UnicodeString>;

struct Filed {
    const char16_t* keyword;
    // The path follows from the first two UTF-16 units: the first & 127, then the second >> 7 &
    // 127, then the second & 127. For 図書館の本, 図 is 56F3 and gives 115, and 書 is 66F8 and gives 77
    // and 120. With ASCII text the middle part is 0, as in 50, 0, 48 for 2010年.
    const char16_t* file;
};

struct ExtractionCase {
    const char* what;
    std::function<void(sx::KeywordSources&)> fill;
    // The lists stand in ascending code order, which puts a word directly before the longer words
    // it begins.
    Words keywords;           // the build's list, in its order
    // An empty list here means that the places are not checked, not that nothing is filed.
    std::vector<Filed> filed; // where each filed keyword's line lands
};

// All built with the standard index settings and no dictionaries, then filed for 1234567.
const std::vector<ExtractionCase>& Cases()
{
    static const std::vector<ExtractionCase> cases = {
        {"title with a subtitle: the segment 図書館の goes, it begins 図書館の本",
         [](sx::KeywordSources& s) { s.title = u"図書館の本 : 上巻"; },
         {u"上巻", u"図書館の本"},
         {{u"上巻", u"\\SHELVXIDX\\10\\59\\123"}, {u"図書館の本", u"\\SHELVXIDX\\115\\77\\120"}}},
        {"title whose separator is a full-width blank pair",
         [](sx::KeywordSources& s) { s.title = u"図書館の本\u3000:\u3000上巻"; },
         {u"上巻", u"図書館の本"},
         {}},
        {"title made only of a separator", [](sx::KeywordSources& s) { s.title = u" ; "; }, {}, {}},
        {"bracket content and the words around it",
         [](sx::KeywordSources& s) { s.contentsNote = u"「ハリー・ポッター」の物語"; },
         {u"ハリー・ポッター", u"物語"},
         {{u"ハリー・ポッター", u"\\SHELVXIDX\\79\\97\\106"}, {u"物語", u"\\SHELVXIDX\\105\\21\\30"}}},
        {"digits with a counter word; the two-character 3月 goes",
         [](sx::KeywordSources& s) { s.contentsNote = u"2010年3月号"; },
         {u"2010年", u"月号"},
         {{u"2010年", u"\\SHELVXIDX\\50\\0\\48"}, {u"月号", u"\\SHELVXIDX\\8\\39\\119"}}},
        {"a kanji run keeps the kana behind it, a lone kanji is no word",
         [](sx::KeywordSources& s) { s.contentsNote = u"調べ学習と図書館だより"; },
         {u"図書館だより", u"学習と"},
         {}},
        {"author with a full-width comma: 山田 goes, it begins 山田太郎",
         [](sx::KeywordSources& s) { s.authors[0] = u"山田，太郎"; },
         {u"太郎", u"山田太郎"},
         {{u"太郎", u"\\SHELVXIDX\\42\\33\\78"}, {u"山田太郎", u"\\SHELVXIDX\\113\\106\\48"}}},
        {"author with a life span",
         [](sx::KeywordSources& s) { s.authors[1] = u"山田，太郎，1950-"; },
         {u"太郎", u"山田太郎"},
         {}},
        {"author whose second part is a life span",
         [](sx::KeywordSources& s) { s.authors[2] = u"佐藤，1950-"; },
         {u"佐藤"},
         {}},
        {"Latin author",
         [](sx::KeywordSources& s) { s.authorReadings[0] = u"Smith，John，1950-1999"; },
         {u"John", u"SmithJohn"},
         {{u"John", u"\\SHELVXIDX\\74\\0\\111"}, {u"SmithJohn", u"\\SHELVXIDX\\83\\0\\109"}}},
        {"author cut at a full-width blank",
         [](sx::KeywordSources& s) { s.authors[3] = u"鈴木\u3000一郎"; },
         {u"鈴木"},
         {}},
        {"ISBN-13 with a volume in brackets",
         [](sx::KeywordSources& s) { s.isbn = u"978-4-06-123456-7 (上)"; },
         {u"9784061234567"},
         {{u"9784061234567", u"\\SHELVXIDX\\57\\0\\55"}}},
        {"ISBN-10",
         [](sx::KeywordSources& s) { s.isbn = u"4-00-000000-X"; },
         {u"400000000X"},
         {{u"400000000X", u"\\SHELVXIDX\\52\\0\\48"}}},
        {"ISBN far over 24 characters",
         [](sx::KeywordSources& s) { s.isbn = u"978-4-06-123456-7-0000-0000-0000-0000-0000-0000"; },
         {u"9784061234567"},
         {}},
        {"class E",
         [](sx::KeywordSources& s) { s.classNumber = u"E726.6"; },
         {u"726.6"},
         {{u"726.6", u"\\SHELVXIDX\\55\\0\\50"}}},
        {"class K",
         [](sx::KeywordSources& s) { s.classNumber = u"K913"; },
         {u"913"},
         {{u"913", u"\\SHELVXIDX\\57\\0\\49"}}},
        {"class of two characters", [](sx::KeywordSources& s) { s.classNumber = u"91"; }, {}, {}},
        {"subject split at its dashes and slashes",
         [](sx::KeywordSources& s) { s.subject = u"日本－歴史／江戸時代"; },
         {u"日本", u"歴史", u"江戸時代"},
         {{u"日本", u"\\SHELVXIDX\\101\\78\\44"}, {u"江戸時代", u"\\SHELVXIDX\\95\\68\\56"}}},
        {"subject: a full-width blank takes two characters with it",
         [](sx::KeywordSources& s) { s.subject = u"日本\u3000の歴史"; },
         {u"日本史"},
         {}},
        {"related value used when no class keywords are held",
         [](sx::KeywordSources& s) { s.related = u"昆虫∥コンチュウ"; },
         {u"昆虫"},
         {}},
        {"a single kanji stays in the list and is never filed",
         [](sx::KeywordSources& s) { s.subject = u"本"; },
         {u"本"},
         {}},
        {"a single kana is not even added, a small kana may not lead",
         [](sx::KeywordSources& s) { s.subject = u"あ／ッタ"; },
         {},
         {}},
        {"ledger number through the letter normalising",
         [](sx::KeywordSources& s) { s.ledgerNumber = u"ＡＢ－１２３"; },
         {u"ab－123"},
         {{u"ab－123", u"\\SHELVXIDX\\97\\0\\98"}}},
        {"series without its hyphens and brackets",
         [](sx::KeywordSources& s) { s.series = u"シリーズ(第1期)"; },
         {u"シリーズ第1期"},
         {}},
        {"general note is not chosen by the standard settings",
         [](sx::KeywordSources& s) { s.generalNote = u"図書館の本"; },
         {},
         {}},
    };
    return cases;
}

// Splitting into lines removes the line ends, so a test compares contents only.
std::vector<UnicodeString> FileLines(const TempTree& tree, UnicodeStringView file)
{
    plat::TStringList lines;
    lines.SetText(tree.ReadCp932(file));
    return lines.Lines();
}

TEST(KeywordExtraction, FieldsGiveTheirKeywordsAndFileThemInTheirIndexFiles)
{
    // The lock mode is shared state, so it is set here and not taken over from whatever ran
    // before.
    sx::Locking().mode = 0;
    for (const ExtractionCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        // A new tree for each case, so that an index file holds exactly the one line expected
        // below and nothing from an earlier case.
        TempTree tree;
        sx::KeywordSources sources;
        c.fill(sources);
        sx::RecordKeywords build;
        build.BuildRecordKeywords(sources, sx::IndexSettings::Standard(), {});
        EXPECT_EQ(build.Keywords(), c.keywords);

        ASSERT_EQ(sx::WriteRecordKeywords(build, 1234567), 0);
        for (const Filed& f : c.filed) {
            // The line carries the last six digits of the record number, 234567 for 1234567. Its
            // fields are separated by commas.
            const UnicodeString line = UnicodeString(u"234567,") + f.keyword + u",1";
            EXPECT_EQ(FileLines(tree, f.file), std::vector<UnicodeString>{line}) << plat::ToUtf8(f.keyword);
        }
        // A record without keywords still counts as written, but it must not even create the index
        // folder.
        if (c.keywords.empty()) {
            EXPECT_FALSE(tree.Exists(u"\\SHELVXIDX"));
        }
    }
}

TEST(KeywordExtraction, IndexSettingsChooseTheFields)
{
    sx::KeywordSources s;
    s.title = u"図書館の本";
    s.generalNote = u"学習資料";
    s.acceptanceDate = u"2019/08/08";
    s.additionalData = u"ＡＢＣ資料";
    sx::RecordKeywords build;

    // With no entry set, the filled fields yield nothing, which shows that the settings decide and
    // not the presence of text.
    build.BuildRecordKeywords(s, sx::IndexSettings::None(), {});
    EXPECT_TRUE(build.Keywords().empty());

    sx::IndexSettings settings;
    settings.entries[sx::kIndexGeneralNote] = true;
    settings.entries[sx::kIndexAcceptanceDate] = true;
    settings.entries[sx::kIndexAdditionalData] = true;
    build.BuildRecordKeywords(s, settings, {});
    // The title is filled but not chosen, so it adds nothing. The date loses its slashes, and of
    // ＡＢＣ資料 only the kanji run remains.
    EXPECT_EQ(build.Keywords(), (Words{u"20190808", u"学習資料", u"資料"}));
}

TEST(KeywordExtraction, DictionariesAddAndDeleteWords)
{
    sx::KeywordDictionaries dictionaries;
    dictionaries.kana = {u"ハリーポッター"};
    sx::KeywordSources s;
    s.contentsNote = u"映画ハリーポッターの話";
    sx::RecordKeywords build;
    build.BuildRecordKeywords(s, sx::IndexSettings::Standard(), dictionaries);
    // The lone kanji 話 is no word, and の is left out as well. The list is in code order, so the
    // kana word comes before 映画.
    EXPECT_EQ(build.Keywords(), (Words{u"ハリーポッター", u"映画"}));

    // The deletion word is cut out before segmentation: 図書館資料 would be one run.
    dictionaries = {};
    dictionaries.deletion = {u"館"};
    s = {};
    s.contentsNote = u"図書館資料";
    build.BuildRecordKeywords(s, sx::IndexSettings::Standard(), dictionaries);
    EXPECT_EQ(build.Keywords(), (Words{u"図書資料"}));
}

// Each deletion word, in list order, is cut where it first stands in the text
// as the words before it left it: a cut can join a later word (not an earlier
// one) or break one, and the import's mark can itself begin a word.
TEST(KeywordExtraction, DeletionWordsAreCutInListOrderFromTheTextAsChangedSoFar)
{
    // In the second case the import turns の into *, which keeps 館 and 本 apart, so 館本 is not found.
    // The cataloguing copy closes the gap to 図書館本棚, and 館本 is then cut to leave 図書棚. In the third
    // case 館本 is looked for first, before the cut has joined it, and stays.
    const struct {
        Words deletion;
        const char16_t* part;
        const char16_t* marked; // the part as the import leaves it
        const char16_t* cut;    // the copy the cataloguing rule segments
    } cases[] = {
        {{u"の"}, u"図書館の本棚", u"図書館*本棚", u"図書館本棚"},
        {{u"の", u"館本"}, u"図書館の本棚", u"図書館*本棚", u"図書棚"},
        {{u"館本", u"の"}, u"図書館の本棚", u"図書館*本棚", u"図書館本棚"},
        {{u"の"}, u"図書の本の棚", u"図書*本の棚", u"図書本の棚"},
        {{u"の", u"の"}, u"図書の本の棚", u"図書*本*棚", u"図書本棚"},
        {{u"書館", u"館の"}, u"図書館の本", u"図*の本", u"図の本"},
        {{u"の", u"*本"}, u"図書館の本棚", u"図書館*棚", u"図書館本棚"},
        {{u"ｶﾀ", u"カタ", u""}, u"ｶﾀカナとカタログ", u"*カナと*ログ", u"カナとログ"},
        {{u"図書館の本"}, u"図書館の本", u"*", u""},
    };
    for (const auto& c : cases) {
        const std::string what = plat::ToUtf8(c.part) + " / " + plat::ToUtf8(c.deletion.front());
        // Under the import rules the marks are written into the text itself, so Texts() shows them
        // directly.
        sx::RecordKeywords import(sx::KeywordRules::Import());
        import.AddText(c.part);
        import.ProcessKeywordTexts(c.deletion);
        EXPECT_EQ(import.Texts(), Words{c.marked}) << what;

        // The cataloguing rules leave the stored text as it was and segment a cut copy that cannot
        // be seen from outside. A second build therefore gets the text already cut by hand and no
        // deletion words; equal keywords show that the hidden copy was the same.
        sx::RecordKeywords cataloguing, reference;
        cataloguing.AddText(c.part);
        cataloguing.ProcessKeywordTexts(c.deletion);
        reference.AddText(c.cut);
        reference.ProcessKeywordTexts({});
        EXPECT_EQ(cataloguing.Texts(), Words{c.part}) << what;
        EXPECT_EQ(cataloguing.Keywords(), reference.Keywords()) << what;
    }
}

TEST(KeywordExtraction, BracketRules)
{
    sx::RecordKeywords build;
    // Brackets do not nest; content of 15 characters yields nothing; an unmatched opening ends the scan.
    build.AddBracketAndDictionaryKeywords(u"「A『B』C」", {});
    build.AddBracketAndDictionaryKeywords(u"「123456789012345」「短い」", {});
    build.AddBracketAndDictionaryKeywords(u"「開いたまま", {});
    // The first closing bracket ends the content even if it is of the other kind, so C is left
    // out, and the inner opening bracket becomes an underscore. Content that is too long is
    // skipped, but the scan goes on to 短い.
    EXPECT_EQ(build.Keywords(), (Words{u"A_B", u"短い"}));
}

TEST(KeywordExtraction, SmallTextRules)
{
    // SplitSubtitle returns the part behind the separator and shortens the field in place. Only
    // the first " : " splits, so a second one stays in the subtitle.
    UnicodeString field = u"本 : 副題 : 続き";
    EXPECT_EQ(sx::SplitSubtitle(field), u"副題 : 続き");
    EXPECT_EQ(field, u"本");
    field = u" ; 後ろだけ";
    // With nothing in front of the separator, the text behind it becomes the field itself and no
    // subtitle is returned.
    EXPECT_EQ(sx::SplitSubtitle(field), u"");
    EXPECT_EQ(field, u"後ろだけ");
    field = u"A ; B : C"; // " : " is tried first, wherever it stands
    EXPECT_EQ(sx::SplitSubtitle(field), u"C");
    EXPECT_EQ(field, u"A ; B");

    // The comma comes out in full width. A plain one would add a field to the comma-separated
    // index line.
    EXPECT_EQ(sx::NormaliseKeywordLetters(u"ＡＢｃ１２．3,X"), u"abc12.3，x");
    EXPECT_EQ(sx::StripHyphenBrackets(u"a-(b)-c"), u"abc");
    // Only the text between the label and the closing // counts; without the // nothing is
    // returned.
    EXPECT_EQ(sx::AddClassWordKeywords(u"前書き分類キーワード:昆虫／生物//後"), u"昆虫／生物");
    EXPECT_EQ(sx::AddClassWordKeywords(u"分類キーワード:終わりなし"), u"");
    EXPECT_EQ(sx::AddClassWordKeywords(u"なし"), u"");

    sx::RecordKeywords build;
    // Round brackets and the middle dot each become a slash, so the two in a row leave an empty
    // part. The repeat sign 々 and the square brackets vanish without a trace.
    EXPECT_EQ(build.CleanKeywordText(u"本(上)・下々【注】", false), u"本／上／／下注");
    build.AddIndexKeyword(u"**x本*12文字"); // "*" and the two behind it, each time
    build.AddIndexKeyword(u"あいうえおかきくけこさしすせそ");
    // The first * takes the second * and x with it, the next one takes 12, and 本文字 remains. The
    // fifteen kana are cut to thirteen.
    EXPECT_EQ(build.Keywords(), (Words{u"あいうえおかきくけこさしす", u"本文字"}));
}

TEST(KeywordExtraction, TextsThatBeginTheNextAreDropped)
{
    sx::RecordKeywords build;
    build.AddSlashSeparatedTexts(u"図書館／図書館員／／学校");
    // The doubled slash leaves an empty text in the list, which is kept at this stage.
    EXPECT_EQ(build.Texts(), (Words{u"", u"図書館", u"図書館員", u"学校"}));
    build.ProcessKeywordTexts({});
    // Each text is held against the one after it, which works because the list is sorted: the
    // empty text begins 図書館, and 図書館 begins 図書館員, so both go.
    EXPECT_EQ(build.Texts(), (Words{u"図書館員", u"学校"}));
    EXPECT_EQ(build.Keywords(), (Words{u"図書館員", u"学校"}));
}

} // namespace
