/*
 * Shows one book as a column of read-only fields. The two ShowBookDetail overloads look a book up,
 * by index in a sorted list or from a single line, and both pass the result to Fill, which spreads
 * it over the controls. Lkeyword is not part of the book, so Fill leaves it to whoever opens the
 * dialog.
 */
#include "SyousaiDialog.h"

#include "common/forms/PageBuild.h"
#include "search/PublishedSearch.h"
#include "vcl/Buttons.h"
#include "vcl/StdCtrls.h"

TSyousaiDialog* SyousaiDialog = nullptr;

using sx::forms::MakeControl;
using sx::forms::MakeEdit;
using sx::forms::MakeLabel;

TSyousaiDialog::TSyousaiDialog(vcl::TComponent* owner) : vcl::TForm(owner, u"SyousaiDialog")
{
    SetCaption(u"インフォメーション・書誌詳細");
    SetPosition(vcl::poScreenCenter);
    SetClientSize(760, 600);
    vcl::TLabel* heading = MakeLabel(this, u"Lheading", u"資料詳細", 16, 8, 300, 32);
    heading->Font().SetHeight(-24);
    MakeLabel(this, u"Lkey", u"検索キー：", 16, 48, 100, 24);
    Lkeyword = MakeLabel(this, u"Lkeyword", u"", 120, 48, 600, 24);
    MakeLabel(this, u"Lzn", u"登録番号：", 16, 76, 100, 24);
    Lznum = MakeLabel(this, u"Lznum", u"", 120, 76, 200, 24);

    int top = 104;
    // Captures top by reference, so each call moves the next row down by 28. Thirteen calls take
    // it from 104 to 468, where the memo goes; the close button follows at 548.
    const auto field = [&](const char16_t* name, const char16_t* caption) {
        MakeLabel(this, UnicodeString(u"L") + name, caption, 16, top + 2, 100, 20);
        vcl::TEdit* edit = MakeEdit(this, name, 120, top, 620);
        edit->SetReadOnly(true);
        top += 28;
        return edit;
    };
    EbookN = field(u"EbookN", u"書名：");
    EbookY = field(u"EbookY", u"書名ヨミ：");
    EsrN = field(u"EsrN", u"シリーズ：");
    EsrY = field(u"EsrY", u"シリーズヨミ：");
    EwriterN = field(u"EwriterN", u"著者：");
    EwriterY = field(u"EwriterY", u"著者ヨミ：");
    EpubN = field(u"EpubN", u"出版者：");
    EpubY = field(u"EpubY", u"出版年：");
    Ebunrui = field(u"Ebunrui", u"分類番号：");
    Epage = field(u"Epage", u"ページ数：");
    Esize = field(u"Esize", u"サイズ：");
    Eisbn = field(u"Eisbn", u"ＩＳＢＮ：");
    Eukeire = field(u"Eukeire", u"受入年月日：");
    MakeLabel(this, u"LMnaiyou", u"内容注記：", 16, top + 2, 100, 20);
    Mnaiyou = MakeControl<vcl::TMemo>(this, u"Mnaiyou", 120, top, 620, 72);
    Mnaiyou->SetReadOnly(true);
    BBclose = MakeControl<vcl::TBitBtn>(this, u"BBclose", 620, top + 80, 120, 36);
    BBclose->SetKind(vcl::bkClose);
    BBclose->SetCaption(u"閉じる");
    SyousaiDialog = this;
}

TSyousaiDialog::~TSyousaiDialog()
{
    DestroyComponents();
    if (SyousaiDialog == this)
        SyousaiDialog = nullptr;
}

void TSyousaiDialog::Fill(const sx::search::BookDetail& d)
{
    Lznum->SetCaption(d.accession);
    // This is the order of the book's fields, not of the rows on screen: Eukeire is the last row
    // but comes ninth here. The null at index 10 marks the contents note, which goes to the memo.
    // Changing the order puts values under the wrong captions.
    vcl::TEdit* const edits[] = {EbookN, EbookY,  EsrN,    EsrY,    EwriterN, EwriterY, EpubN,
                                 EpubY,  Eukeire, Ebunrui, nullptr, Epage,    Esize,    Eisbn};
    for (std::size_t k = 0; k < 14; ++k) {
        if (edits[k])
            edits[k]->SetText(d.fields[k]);
        else
            Mnaiyou->SetText(d.fields[k]);
    }
}

int TSyousaiDialog::ShowBookDetail(const sx::search::ListLines& baseList, const sx::search::SortedList& sorted,
                                   int index)
{
    sx::search::BookDetail detail;
    // The sx::search qualifier is needed because the member function of the same name hides the
    // free one. Fill runs whatever the result, so a failed lookup does not leave the previous book
    // on screen.
    const int result = sx::search::ShowBookDetail(baseList, sorted, index, detail);
    Fill(detail);
    return result;
}

int TSyousaiDialog::ShowBookDetail(const sx::search::ListLine& line)
{
    sx::search::BookDetail detail;
    const int result = sx::search::ShowBookDetail(line, detail);
    Fill(detail);
    return result;
}
