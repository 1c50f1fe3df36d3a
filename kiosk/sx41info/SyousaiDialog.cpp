/*
 * Builds the window for one book in code and fills it from the book's files. ShowBookDetails is
 * the way in: it reads the full record, empties the fields left by the previous book, spreads the
 * parsed values over the tabs, adds the short record and the loan state, then waits in ShowModal.
 * FormActivate and FormCloseQuery run inside that wait, so whatever they depend on must be set
 * before it. One instance serves book after book, and the caption of Lznum doubles as the store
 * from which the edit button takes its number. The main form supplies mode, settings and idle
 * timing, and is tested for null before each use.
 */
#include "SyousaiDialog.h"

#include "FormKit.h"
#include "MainForm.h"
#include "common/forms/HitListGrid.h"
#include "common/forms/MainFormMenus.h"
#include "kiosk/KioskLending.h"
#include "kiosk/KioskRecords.h"
#include "platform/Process.h"
#include "vcl/ResizeKit.h"

// Set at the end of the constructor and cleared by the destructor, so it is null whenever no
// dialog exists.
TSyousaiDialog* SyousaiDialog = nullptr;

using namespace kiosk_forms;

namespace {

// Distance in pixels between the rows of a tab: row 8 puts its label at 10 + 8 * 30 = 250 and its
// field at 246.
constexpr int kRowStep = 30;

// Places one captioned field by column and row instead of by pixel. The label spans x to x + 116
// and the field starts at x + 120, so a field in column 430 with width 290 runs from 550 to 840.
// The label gets a component name of its own, by which the tab builders find it again when a field
// has to be hidden together with its caption.
template <class T>
T* Field(vcl::TWinControl* parent, const char16_t* labelName, const char16_t* caption, const char16_t* name, int x,
         int row, int width = 300)
{
    MakeLabel(parent, labelName, caption, x, 10 + row * kRowStep, 116, 22)->SetAlignment(vcl::taRightJustify);
    return Make<T>(parent, name, x + 120, 6 + row * kRowStep, width, 26);
}

// A captioned read-only memo: the label takes the first 22 pixels and the memo the next 96, 118 in
// all. Callers that stack memos step by 122 (4, 126, 248), which leaves a gap of 4.
vcl::TMemo* MemoField(vcl::TWinControl* parent, const char16_t* labelName, const char16_t* caption,
                      const char16_t* name, int x, int y)
{
    MakeLabel(parent, labelName, caption, x, y, 300, 20);
    auto* memo = Make<vcl::TMemo>(parent, name, x, y + 22, 400, 96);
    memo->SetReadOnly(true);
    memo->SetScrollBars(vcl::ssVertical);
    return memo;
}

} // namespace

// The order matters: the tab builders parent their sheets to PCbase, so the page control comes
// first, and FormCreate uses TSweb and Pweb, so the tabs must be built before it can run.
TSyousaiDialog::TSyousaiDialog(vcl::TComponent* owner) : vcl::TForm(owner, u"SyousaiDialog")
{
    SetCaption(u"インフォメーション・書誌詳細");
    SetPosition(vcl::poScreenCenter);
    SetClientSize(1012, 583);
    SetShowHint(true);
    SetGestures(true);

    Ltitle = MakeLabel(this, u"Ltitle", u"資料詳細", 16, 8, 300, 32);
    Ltitle->Font().SetHeight(-24);
    Ltitle->Font().SetStyle(vcl::TFontStyles{vcl::fsBold});
    Lkey = MakeLabel(this, u"Lkey", u"検索キー：", 16, 48, 120, 24);
    Lkeyword = MakeLabel(this, u"Lkeyword", u"", 140, 48, 380, 24);
    Ltbangou = MakeLabel(this, u"Ltbangou", u"登録番号：", 540, 48, 120, 24);
    Lznum = MakeLabel(this, u"Lznum", u"", 664, 48, 120, 24);
    for (vcl::TLabel* l : {Lkey, Lkeyword, Ltbangou, Lznum})
        l->Font().SetHeight(-16);

    PCbase = Make<vcl::TPageControl>(this, u"PCbase", 8, 80, 872, 495);
    PCbase->OnChange = [this](vcl::TObject* s) { PCbaseChange(s); };
    BuildBasicTab();
    BuildDetailTab();
    BuildWebTab();
    BuildCopyTab();
    // Sheets are numbered in the order they were built, so index 0 is the basic tab only as long
    // as BuildBasicTab is called first.
    PCbase->SetActivePageIndex(0);

    Image1 = Make<vcl::TImage>(this, u"Image1", 896, 100, 100, 300);
    Image1->SetHint(u"Windows Touch&Gesture のスペースです。Gesture= → ←　動作＝タブページの切り替え");
    Image1->SetVisible(false);
    BBclose = Make<vcl::TBitBtn>(this, u"BBclose", 890, 536, 112, 36);
    BBclose->SetKind(vcl::bkClose);
    BBclose->SetCaption(u"閉じる");

    ResizeKit1 = new vcl::TResizeKit(this, u"ResizeKit1");
    // Repeats the client size set at the top of the constructor; the two have to change together,
    // or the scale factors start from the wrong base.
    ResizeKit1->SetDesignSize(1012, 583);
    ResizeKit1->OnExitResize = [this](vcl::TObject* s, double x, double y) { ResizeKit1ExitResize(s, x, y); };

    sx::forms::BindFormEvents(this);
    OnGesture = [this](vcl::TObject* s, const vcl::TGestureEventInfo& info, bool& handled) {
        FormGesture(s, info, handled);
    };
    // Published last, so code that reaches the dialog through the global finds the control
    // pointers already set.
    SyousaiDialog = this;
}

TSyousaiDialog::~TSyousaiDialog()
{
    // The components go while the derived part of the form is still alive, because their handlers
    // capture this and call its methods.
    DestroyComponents();
    // Only the registered instance clears the pointer; destroying an older dialog must not
    // unregister a newer one.
    if (SyousaiDialog == this)
        SyousaiDialog = nullptr;
}

// Two columns, at x 0 and x 430, share the row numbers. Row 8 of the left column and the row below
// it hold the two hidden numbers.
void TSyousaiDialog::BuildBasicTab()
{
    TSkihon = new vcl::TTabSheet(PCbase, u"TSkihon");
    TSkihon->SetCaption(u"　基本書誌　");
    vcl::TWinControl* p = TSkihon;
    EbookN = Field<vcl::TEdit>(p, u"Lbn1", u"書名：", u"EbookN", 0, 0);
    EbookY = Field<vcl::TEdit>(p, u"Lby1", u"書名ヨミ：", u"EbookY", 0, 1);
    EsrN = Field<vcl::TEdit>(p, u"Lsr", u"シリーズ：", u"EsrN", 0, 2);
    EsrY = Field<vcl::TEdit>(p, u"Lsy", u"シリーズヨミ：", u"EsrY", 0, 3);
    EwriterN = Field<vcl::TEdit>(p, u"Lwn1", u"著者：", u"EwriterN", 0, 4);
    EwriterY = Field<vcl::TEdit>(p, u"Lwy1", u"著者ヨミ：", u"EwriterY", 0, 5);
    EpubN = Field<vcl::TEdit>(p, u"Lpubn", u"出版者：", u"EpubN", 0, 6);
    EpubY = Field<vcl::TEdit>(p, u"Lpuby", u"出版年：", u"EpubY", 0, 7);
    Ebunrui = Field<vcl::TEdit>(p, u"Lbun", u"分類番号：", u"Ebunrui", 430, 0, 290);
    Eteika = Field<vcl::TEdit>(p, u"Ltpr", u"定価：", u"Eteika", 430, 1, 290);
    Epage = Field<vcl::TEdit>(p, u"Lpage", u"ページ数：", u"Epage", 430, 2, 290);
    Esize = Field<vcl::TEdit>(p, u"Lsize", u"サイズ：", u"Esize", 430, 3, 290);
    Ehanb = Field<vcl::TEdit>(p, u"Lhan", u"版別：", u"Ehanb", 430, 4, 290);
    Eisbn = Field<vcl::TEdit>(p, u"Lisbn", u"ＩＳＢＮ：", u"Eisbn", 430, 5, 290);
    CBbetu = Field<vcl::TComboBox>(p, u"Lbetu", u"別置名：", u"CBbetu", 430, 6, 290);
    CBtana = Field<vcl::TComboBox>(p, u"Ltana", u"書棚名：", u"CBtana", 430, 7, 290);
    CBkinka = Field<vcl::TComboBox>(p, u"Lkinka", u"禁帯/可貸：", u"CBkinka", 430, 8, 290);
    CBkinka->Items().Add(u"可貸");
    CBkinka->Items().Add(u"禁帯");
    Ezenkoku = Field<vcl::TEdit>(p, u"Lzenkokubangou", u"全国書誌番号：", u"Ezenkoku", 0, 8);
    EsyosiID = Field<vcl::TEdit>(p, u"LsyosiID", u"書誌ID：", u"EsyosiID", 0, 9);
    // Both numbers stay out of sight but are still filled for each book, and PCbaseChange reads
    // them. The labels are looked up by the names given to Field just above; a name changed in one
    // place only would make FindComponent return null, which SetVisible would then be called on.
    // The casts give the list one common pointer type.
    for (vcl::TControl* c : {static_cast<vcl::TControl*>(Ezenkoku), static_cast<vcl::TControl*>(EsyosiID),
                             static_cast<vcl::TControl*>(p->FindComponent(u"Lzenkokubangou")),
                             static_cast<vcl::TControl*>(p->FindComponent(u"LsyosiID"))})
        c->SetVisible(false);
    // These fields are for display: nothing in the dialog writes them back to a record, and a
    // change goes through the program that BhenkouClick starts.
    for (vcl::TEdit* e :
         {EbookN, EbookY, EsrN, EsrY, EwriterN, EwriterY, EpubN, EpubY, Ebunrui, Eteika, Epage, Esize, Ehanb, Eisbn})
        e->SetReadOnly(true);

    MakeLabel(p, u"Lkasi", u"この本の貸し出し状況：", 16, 330, 200, 28)->Font().SetHeight(-16);
    Lkasidasi = MakeLabel(p, u"Lkasidasi", u"", 220, 326, 600, 32);
    Lkasidasi->Font().SetHeight(-20);
    Lkasidasi->Font().SetColor(vcl::clRed);
    Bhenkou = Make<vcl::TButton>(p, u"Bhenkou", 640, 410, 200, 36);
    Bhenkou->SetCaption(u"この書誌を変更する");
    // No method of this class shows the button again; it is switched on from outside, together
    // with the administrator controls.
    Bhenkou->SetVisible(false);
    Bhenkou->OnClick = [this](vcl::TObject* s) { BhenkouClick(s); };
}

void TSyousaiDialog::BuildDetailTab()
{
    TSsyousai = new vcl::TTabSheet(PCbase, u"TSsyousai");
    TSsyousai->SetCaption(u"詳細基本書誌");
    vcl::TWinControl* p = TSsyousai;
    Ebook2N = Field<vcl::TEdit>(p, u"Lbn2", u"書名２：", u"Ebook2N", 0, 0);
    Ebook2Y = Field<vcl::TEdit>(p, u"Lby2", u"書名２ヨミ：", u"Ebook2Y", 0, 1);
    Ewriter2N = Field<vcl::TEdit>(p, u"Lwn2", u"著者2：", u"Ewriter2N", 0, 2);
    Ewriter2Y = Field<vcl::TEdit>(p, u"Lwy2", u"著者2ヨミ：", u"Ewriter2Y", 0, 3);
    Egensyo = Field<vcl::TEdit>(p, u"Lgentyo", u"原書：", u"Egensyo", 0, 4);
    EkenmeiN = Field<vcl::TEdit>(p, u"Lken", u"件名：", u"EkenmeiN", 0, 5);
    EkenmeiY = Field<vcl::TEdit>(p, u"Lkenyomi", u"件名ヨミ：", u"EkenmeiY", 0, 6);
    for (vcl::TEdit* e : {Ebook2N, Ebook2Y, Ewriter2N, Ewriter2Y, Egensyo, EkenmeiN, EkenmeiY})
        e->SetReadOnly(true);
    Mnaiyou = MemoField(p, u"Lnaiyou", u"内容注記：", u"Mnaiyou", 440, 4);
    Msyuuroku = MemoField(p, u"Lsyuuroku", u"収録作品：", u"Msyuuroku", 440, 126);
    Mtyosya = MemoField(p, u"Ltyosya", u"著者詳細：", u"Mtyosya", 440, 248);
    Mtyuuki = MemoField(p, u"Ltyuuki", u"一般注記：", u"Mtyuuki", 16, 248);
    // Hidden together with its label, which is again found by name, yet ShowBookDetails goes on
    // filling it.
    Mtyuuki->SetVisible(false);
    static_cast<vcl::TLabel*>(p->FindComponent(u"Ltyuuki"))->SetVisible(false);
}

void TSyousaiDialog::BuildWebTab()
{
    TSweb = new vcl::TTabSheet(PCbase, u"TSweb");
    TSweb->SetCaption(u"他館所蔵状況");
    // The tab's contents sit on this one panel, so FormCreate can hide them with a single call in
    // junior mode.
    Pweb = Make<vcl::TPanel>(TSweb, u"Pweb", 0, 0, 860, 462);
    Pweb->SetCaption(u"");
    Pweb->SetBevelOuter(vcl::bvNone);
    MakeLabel(Pweb, u"Ltiiki", u"検索地域：", 8, 12, 90, 22);
    CBtiiki = Make<vcl::TComboBox>(Pweb, u"CBtiiki", 100, 8, 290, 26);
    CBtiiki->SetHint(u"所蔵検査を行う、対象地域を指定します。指定しない場合は、全地域から検索します。");
    MakeLabel(Pweb, u"Lsyozou", u"所蔵館一覧：", 8, 44, 200, 22);
    // The grid has no fixed row, so its headings are separate labels above it. Both arrays are
    // indexed by column, and the running sum of widths places the labels at x 8, 55, 206, 275 and
    // 328. The widths add up to 360, leaving 26 of the grid's 386 pixels beside the columns.
    // ResizeKit1ExitResize repeats these widths and must follow any change.
    static const char16_t* const headings[] = {u"学校番号：", u"館　名：", u"登録番号：", u"参照：", u"地域："};
    static const int widths[] = {47, 151, 69, 53, 40};
    int x = 8;
    for (int c = 0; c < 5; ++c) {
        MakeLabel(Pweb, (u"Lsg" + plat::IntToStr(c)).c_str(), headings[c], x, 68, widths[c], 20);
        x += widths[c];
    }
    SGdata = Make<vcl::TStringGrid>(Pweb, u"SGdata", 8, 90, 386, 290);
    SGdata->SetColCount(5);
    SGdata->SetRowCount(100);
    SGdata->SetFixedCols(0);
    SGdata->SetFixedRows(0);
    SGdata->SetDefaultRowHeight(18);
    for (int c = 0; c < 5; ++c)
        SGdata->SetColWidths(c, widths[c]);

    Pirai = Make<vcl::TPanel>(Pweb, u"Pirai", 410, 8, 440, 440);
    Pirai->SetCaption(u"");
    // Makes a caption and an empty value label on one line and returns the value label, which is
    // the one the members keep.
    const auto row = [this](const char16_t* labelName, const char16_t* caption, const char16_t* name, int y) {
        MakeLabel(Pirai, labelName, caption, 8, y, 120, 22)->SetAlignment(vcl::taRightJustify);
        return MakeLabel(Pirai, name, u"", 132, y, 300, 22);
    };
    Lkariukekan = row(u"Lkariuke", u"借受館：", u"Lkariukekan", 12);
    Lsiryou = row(u"Lsiryoumei", u"資料名：", u"Lsiryou", 40);
    Ltouroku = row(u"Ltourokubangou", u"登録番号：", u"Ltouroku", 68);
    Lzenkoku = row(u"Lzenkokumei", u"全国書誌番号：", u"Lzenkoku", 96);
    MakeLabel(Pirai, u"Lirai", u"依頼文：", 8, 124, 120, 22);
    Mirai = Make<vcl::TMemo>(Pirai, u"Mirai", 8, 148, 424, 180);
    MakeLabel(Pirai, u"Lirainote", u"この資料の借り受けを、Webから依頼しますか？", 8, 340, 424, 22);
    Birai = Make<vcl::TButton>(Pirai, u"Birai", 100, 380, 110, 36);
    Birai->SetCaption(u"依頼する");
    Birai->OnClick = [this](vcl::TObject* s) { BiraiClick(s); };
    Bcan = Make<vcl::TButton>(Pirai, u"Bcan", 230, 380, 110, 36);
    Bcan->SetCaption(u"取り消し");
    Bcan->OnClick = [this](vcl::TObject* s) { BcanClick(s); };
    Bkihonset = Make<vcl::TButton>(Pweb, u"Bkihonset", 8, 396, 110, 36);
    Bkihonset->SetCaption(u"確認");
}

void TSyousaiDialog::BuildCopyTab()
{
    TSkobetu = new vcl::TTabSheet(PCbase, u"TSkobetu");
    TSkobetu->SetCaption(u"個別館書誌");
    vcl::TWinControl* p = TSkobetu;
    CBmise = Field<vcl::TComboBox>(p, u"Lmise", u"購入書店：", u"CBmise", 0, 0);
    Ekprice = Field<vcl::TEdit>(p, u"Lkprice", u"購入価格：", u"Ekprice", 0, 1);
    Eszei = Field<vcl::TEdit>(p, u"Lszei", u"消費税：", u"Eszei", 0, 2);
    Ezprice = Field<vcl::TEdit>(p, u"Lzprice", u"税込価格：", u"Ezprice", 0, 3);
    Egenbo = Field<vcl::TEdit>(p, u"Lgenbo", u"原簿番号：", u"Egenbo", 0, 4);
    Ewari = Field<vcl::TEdit>(p, u"Lwari", u"割引率：", u"Ewari", 0, 5);
    Ebunrui2 = Field<vcl::TEdit>(p, u"Lbunrui2", u"分類番号（個別館）：", u"Ebunrui2", 0, 6);
    CBsyubetu = Field<vcl::TComboBox>(p, u"Lsyubetu", u"受入種別：", u"CBsyubetu", 0, 7);
    Etosyo = Field<vcl::TEdit>(p, u"Ltosyo", u"図書記号：", u"Etosyo", 430, 0, 290);
    CBhimoku = Field<vcl::TComboBox>(p, u"Lhimoku", u"支出費目：", u"CBhimoku", 430, 1, 290);
    CBsiryou = Field<vcl::TComboBox>(p, u"Lsiryou", u"資料種別：", u"CBsiryou", 430, 2, 290);
    for (const char16_t* item : {u"図書", u"雑誌", u"AV"})
        CBsiryou->Items().Add(item);
    Eukey = Field<vcl::TEdit>(p, u"Lukey", u"受入年月日：", u"Eukey", 430, 3, 290);
    CBkyouka = Field<vcl::TComboBox>(p, u"Lkyouka", u"所属教科名：", u"CBkyouka", 430, 4, 290);
    CBhukuref = Field<vcl::TComboBox>(p, u"Lhukuref", u"複本グループ番号：", u"CBhukuref", 430, 5, 290);
    CBhukuhon = Field<vcl::TComboBox>(p, u"Lhukuhon", u"複本番号：", u"CBhukuhon", 430, 6, 290);
    CBweb = Field<vcl::TComboBox>(p, u"Lweb", u"Web公開：", u"CBweb", 430, 7, 290);
    // The leading digit is part of the item's text, so a value set from the short record must be
    // spelled the same way to equal an item.
    for (const char16_t* item : {u"0:公開しない", u"1:表示", u"2:閲覧", u"3:貸出"})
        CBweb->Items().Add(item);
    for (const char16_t* name : {u"Bsyubetu", u"Bhimoku", u"Bkyouka"}) {
        auto* b = Make<vcl::TButton>(p, name, 0, 0, 28, 26);
        b->SetCaption(u"…");
        b->SetVisible(false);
    }
}

// Asked afresh at each use. Without a main form the answer is false, so the dialog then behaves as
// in normal mode.
bool TSyousaiDialog::Junior() const
{
    return MainForm && MainForm->Mode() == sx::kiosk::RunMode::Junior;
}

// Needed because the dialog is reused: if the next book's short record cannot be read, its combos
// and copy data would otherwise still show the previous book. A field added to ShowBookDetails
// belongs here too. Setting a combo's text leaves its item list alone. The number, the search key
// and the loan text are not cleared here, as each opening overwrites them.
void TSyousaiDialog::ClearFields()
{
    for (vcl::TEdit* e :
         {EbookN,   EbookY,  EsrN,  EsrY,     EwriterN, EwriterY, EpubN,    EpubY,     Ebunrui,   Eteika,  Epage,
          Esize,    Ehanb,   Eisbn, Ezenkoku, EsyosiID, Ebook2N,  Ebook2Y,  Ewriter2N, Ewriter2Y, Egensyo, EkenmeiN,
          EkenmeiY, Ekprice, Eszei, Ezprice,  Egenbo,   Ewari,    Ebunrui2, Etosyo,    Eukey})
        e->SetText(u"");
    for (vcl::TComboBox* c :
         {CBbetu, CBtana, CBkinka, CBmise, CBsyubetu, CBhimoku, CBsiryou, CBkyouka, CBhukuref, CBhukuhon, CBweb})
        c->SetText(u"");
    for (vcl::TMemo* m : {Mnaiyou, Msyuuroku, Mtyosya, Mtyuuki})
        m->Lines().Clear();
}

// Returns true only after the user has closed the dialog, since ShowModal is the last step. On
// false no window was opened.
bool TSyousaiDialog::ShowBookDetails(int n, UnicodeStringView searchKey, Origin origin)
{
    sx::kiosk::CurrentRecords records;
    // Read before anything is cleared, so a failure leaves the fields as they were. Only 1 counts
    // as success. A failed read from the search page stays silent and leaves the answer to the
    // caller.
    if (sx::kiosk::ReadBookMasterRecord(n, records) != 1) {
        if (origin == FromHitList)
            vcl::ShowMessage(kRecordUnreadable);
        return false;
    }
    ClearFields();
    sx::kiosk::BookDetailFields f;
    sx::kiosk::ParseBookRecordFields(records.fullText, f);
    // Pairs each edit with the address of its parsed value. The addresses point into f, so f has
    // to live until the loop below is done.
    const std::pair<vcl::TEdit*, const UnicodeString*> edits[] = {
        {EbookN, &f.EbookN},       {EbookY, &f.EbookY},       {Ebook2N, &f.Ebook2N},   {Ebook2Y, &f.Ebook2Y},
        {EsrN, &f.EsrN},           {EsrY, &f.EsrY},           {EwriterN, &f.EwriterN}, {EwriterY, &f.EwriterY},
        {Ewriter2N, &f.Ewriter2N}, {Ewriter2Y, &f.Ewriter2Y}, {EpubN, &f.EpubN},       {EpubY, &f.EpubY},
        {Ebunrui, &f.Ebunrui},     {Eteika, &f.Eteika},       {Epage, &f.Epage},       {Eisbn, &f.Eisbn},
        {Ehanb, &f.Ehanb},         {EkenmeiN, &f.EkenmeiN},   {EkenmeiY, &f.EkenmeiY}, {Ezenkoku, &f.Ezenkoku},
        {EsyosiID, &f.EsyosiID},
    };
    for (const auto& [edit, value] : edits)
        edit->SetText(*value);
    Mtyosya->Lines().SetText(f.Mtyosya);
    Mtyuuki->Lines().SetText(f.Mtyuuki);
    Mnaiyou->Lines().SetText(f.Mnaiyou);
    Msyuuroku->Lines().SetText(f.Msyuuroku);
    // The main form's memo receives the raw record text, not the parsed fields.
    if (MainForm)
        MainForm->Mbsyosi->Lines().SetText(records.fullText);

    // The short record is optional: when it cannot be read, the copy's fields stay blank from
    // ClearFields and the dialog opens all the same.
    if (sx::kiosk::ReadShortBookRecord(n, records) == 1) {
        sx::kiosk::ShortRecordFields s;
        sx::kiosk::ParseShortRecordFields(records.shortText, sx::kiosk::kShortAllFields, s);
        const std::pair<vcl::TComboBox*, const UnicodeString*> combos[] = {
            {CBbetu, &s.CBbetu},       {CBtana, &s.CBtana},       {CBkinka, &s.CBkinka},   {CBmise, &s.CBmise},
            {CBsyubetu, &s.CBsyubetu}, {CBhimoku, &s.CBhimoku},   {CBsiryou, &s.CBsiryou}, {CBkyouka, &s.CBkyouka},
            {CBhukuref, &s.CBhukuref}, {CBhukuhon, &s.CBhukuhon}, {CBweb, &s.CBweb},
        };
        for (const auto& [combo, value] : combos)
            combo->SetText(*value);
        const std::pair<vcl::TEdit*, const UnicodeString*> own[] = {
            {Ekprice, &s.Ekprice}, {Eszei, &s.Eszei},       {Ezprice, &s.Ezprice}, {Egenbo, &s.Egenbo},
            {Ewari, &s.Ewari},     {Ebunrui2, &s.Ebunrui2}, {Etosyo, &s.Etosyo},   {Eukey, &s.Eukey},
        };
        for (const auto& [edit, value] : own)
            edit->SetText(*value);
        if (MainForm)
            MainForm->Mlsyosi->Lines().SetText(records.shortText);
    }
    // More than display: BhenkouClick turns this caption back into the book number.
    Lznum->SetCaption(plat::IntToStr(n));
    Lkeyword->SetCaption(searchKey);
    // The idle timer must not run out while the dialog is open over the search page. The flag
    // tells FormCloseQuery to start it again, so it has to be set before ShowModal, inside which
    // the close query runs.
    if (origin == FromSearchPage) {
        if (MainForm)
            MainForm->StopIdleTimer();
        m_fromSearchPage = true;
    }
    // The loan is read at each opening. The text is made from the read's result and the shared
    // loan record, so the read must come first.
    const int loan = sx::kiosk::ReadBookLendingRecord(n);
    Lkasidasi->SetCaption(sx::kiosk::LoanStateText(loan, sx::kiosk::KioskLending().loan));
    ShowModal();
    return true;
}

void TSyousaiDialog::FormCreate(vcl::TObject*)
{
    // The created size becomes the lower limit for the zoom gestures. It is kept here, before
    // FormActivate applies a stored placement, so that a remembered window size does not become
    // the limit.
    m_minWidth = Width();
    m_minHeight = Height();
    if (Junior()) {
        TSweb->SetTabVisible(false);
        Pweb->SetVisible(false);
    }
}

void TSyousaiDialog::FormActivate(vcl::TObject*)
{
    if (MainForm && MainForm->Settings().touchAreas)
        Image1->SetVisible(true);
    // Decided at each activation, because the administrator controls can be switched on while the
    // program runs. Without a main form the staff tab stays hidden.
    TSkobetu->SetTabVisible(MainForm && MainForm->AdministratorControls());
    PCbase->SetActivePage(TSkihon);
    // The third argument marks the first activation, so m_activated may be set only after this
    // call.
    PlaceKioskWindow(*this, sx::kiosk::kDetailWindow, !m_activated, m_own, sx::kiosk::PositionRule::NotNegative);
    m_activated = true;
}

// Closing is never refused; the query is used as the last moment at which the window's bounds and
// the idle timing can be settled.
void TSyousaiDialog::FormCloseQuery(vcl::TObject*, bool& canClose)
{
    canClose = true;
    const sx::kiosk::WindowStates& states = sx::kiosk::KioskWindowStates();
    if (states.restore && states.remember == 1)
        sx::kiosk::WritePlacement(sx::kiosk::kDetailWindow, PlacementOf(*this));
    // From the search page the timer was stopped and has to be started again. From the hit list
    // this dialog never stopped it, so setting the count back is enough.
    if (MainForm) {
        if (m_fromSearchPage)
            MainForm->RestartIdleAfterDialog();
        else
            MainForm->ResetIdleCount();
    }
    // Cleared for the next opening: a later book from the hit list would otherwise be closed as if
    // the timer had been stopped.
    m_fromSearchPage = false;
}

void TSyousaiDialog::FormGesture(vcl::TObject*, const vcl::TGestureEventInfo& info, bool& handled)
{
    // Assumed handled, and taken back in the default branch so that an unknown gesture is passed
    // on.
    handled = true;
    vcl::TTabSheet* active = PCbase->ActivePage();
    const bool junior = Junior();
    switch (info.GestureID) {
    case vcl::sgiCheck:
    case vcl::sgiChevronDown: Close(); break;
    // Left walks the ring basic, detail, web, basic, and right walks it backwards. In junior mode
    // the web tab is left out, so both directions swap basic and detail. The staff tab is not in
    // the ring: from there the gesture is consumed and the page stays.
    case vcl::sgiLeft:
        if (active == TSkihon)
            PCbase->SetActivePage(TSsyousai);
        else if (active == TSsyousai)
            PCbase->SetActivePage(junior ? TSkihon : TSweb);
        else if (active == TSweb)
            PCbase->SetActivePage(TSkihon);
        break;
    case vcl::sgiRight:
        if (active == TSkihon)
            PCbase->SetActivePage(junior ? TSsyousai : TSweb);
        else if (active == TSsyousai)
            PCbase->SetActivePage(TSkihon);
        else if (active == TSweb)
            PCbase->SetActivePage(TSsyousai);
        break;
    case vcl::sgiSemiCircleRight: ZoomForm(*this, true, m_minWidth, m_minHeight); break;
    case vcl::sgiSemiCircleLeft: ZoomForm(*this, false, m_minWidth, m_minHeight); break;
    default: handled = false; break;
    }
}

// Acts only on arrival at the holdings tab: it prepares the request labels, reports that there is
// no data and goes back to the basic tab.
void TSyousaiDialog::PCbaseChange(vcl::TObject*)
{
    if (PCbase->ActivePage() != TSweb)
        return;
    // The bounds are the row and column counts given to SGdata in BuildWebTab.
    for (int r = 0; r < 100; ++r)
        for (int c = 0; c < 5; ++c)
            SGdata->SetCells(c, r, u"");
    Lsiryou->SetCaption(EbookN->Text());
    // The national number is preferred, and the record's ID stands in when that number is empty.
    Lzenkoku->SetCaption(Ezenkoku->Text().empty() ? EsyosiID->Text() : Ezenkoku->Text());
    vcl::ShowMessage(u"Webに所蔵データはありません！");
    // If this raises the change event again, the test at the top ends it, since the active page is
    // no longer TSweb.
    PCbase->SetActivePage(TSkihon);
}

void TSyousaiDialog::BhenkouClick(vcl::TObject*)
{
    // The number comes from the label, not from a member. A caption giving 0 or less is refused
    // before anything starts; caption 12 gives the argument "19 12".
    const int n = plat::LeadingInt(Lznum->Caption());
    if (n <= 0) {
        vcl::ShowMessage(u"登録番号を確認して下さい！");
        return;
    }
    plat::StartProgram(u"sx41ztouroku.exe", u"19 " + plat::IntToStr(n), plat::StartMode::Wait);
}

void TSyousaiDialog::BiraiClick(vcl::TObject*) {}

void TSyousaiDialog::BcanClick(vcl::TObject*)
{
    Mirai->Lines().Clear();
}

void TSyousaiDialog::ResizeKit1ExitResize(vcl::TObject*, double x, double y)
{
    // The grid's unscaled measures, the same as in BuildWebTab: size 386 by 290, row height 18 and
    // the five column widths. Scaling starts from these figures each time, so repeated resizing
    // does not pile up rounding.
    static const sx::forms::GridDesign design{386, 290, 18, {47, 151, 69, 53, 40}};
    sx::forms::ScaleGridToDesign(*SGdata, design, x, y);
}
