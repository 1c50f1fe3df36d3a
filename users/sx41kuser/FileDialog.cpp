/*
 * Gathers what is needed to register a class list in one go and hands it over as a single request.
 * A chosen file fills m_lines and LBkari; clicks there and in SGtaiou fill the range fields and
 * row 1 of the grid, where the cell of an item holds the column number mapped to it. BtourokuClick
 * reads the controls back, runs the registration and shows its entries and messages. FormActivate
 * puts the kind, grade and year back to their starting values at each activation.
 */
#include "FileDialog.h"

#include <algorithm>

#include "ClassListDialogCommon.h"
#include "HelpDialog.h"
#include "common/forms/PageBuild.h"
#include "users/RegisterStartUp.h"
#include "vcl/Vcl.h"

TFileDialog* FileDialog = nullptr;

namespace {

using kuser::kMapCols;
using kuser::NumberOf;
using sx::forms::MakeButton;
using sx::forms::MakeEdit;
using sx::forms::MakeLabel;

// The eighth title belongs to grid column 8, the account column the constructor widens, so
// reordering the entries would part the titles from their mapping numbers.
constexpr const char16_t* kItemTitles[] = {u"利用者ID", u"氏名", u"学年・所属", u"組",
                                           u"席",       u"住所", u"連絡先",     u"マイページアカウント"};

} // namespace

// Controls are built in the order they depend on each other: a panel before its children, the
// range controls before Bst and Bed get handlers, the buttons before WireSharedHandlers. The
// global is set last, once the dialog is complete.
TFileDialog::TFileDialog(vcl::TComponent* owner) : TClassListDialog(owner, u"FileDialog")
{
    kuser::SetUpFrame(*this, u"〈利用者管理〉　ファイルを利用して利用者を登録する");

    Lsyubetu = MakeLabel(this, u"Lsyubetu", u"利用者種別：", 16, 16);
    CBusersyubetu = new vcl::TComboBox(this, u"CBusersyubetu");
    CBusersyubetu->SetBounds(100, 12, 140, 24);
    CBusersyubetu->SetStyle(vcl::csDropDownList);
    for (const char16_t* item : {u"生徒", u"職員", u"一般", u"ファイルで指定"})
        CBusersyubetu->Items().Add(item);
    CBusersyubetu->SetItemIndex(0);
    CBusersyubetu->OnChange = [this](vcl::TObject* s) { CBusersyubetuClick(s); };

    Pseito = new vcl::TPanel(this, u"Pseito");
    Pseito->SetBounds(256, 8, 330, 32);
    Pseito->SetBevelOuter(vcl::bvNone);
    MakeLabel(Pseito, u"Lgakunen", u"学年：", 4, 8);
    CBgakunen = new vcl::TComboBox(Pseito, u"CBgakunen");
    CBgakunen->SetBounds(50, 4, 80, 24);
    CBgakunen->SetStyle(vcl::csDropDownList);
    CBgakunen->OnChange = [this](vcl::TObject* s) { CBgakunenClick(s); };
    MakeLabel(Pseito, u"Lnendo", u"入学年度：", 146, 8);
    Enendo = MakeEdit(Pseito, u"Enendo", 220, 4, 80);

    CBv3 = new vcl::TCheckBox(this, u"CBv3");
    CBv3->SetCaption(u"V3形式利用者インポート");
    CBv3->SetBounds(600, 12, 220, 24);
    CBv3->OnClick = [this](vcl::TObject* s) { CBv3Click(s); };
    Lv3setumei = MakeLabel(this, u"Lv3setumei", u"（旧形式の書き出しファイルを読み込む場合）", 440, 62);

    Bfile = kuser::MakeFileButton(this, ODfile);
    Bfile->OnClick = [this](vcl::TObject* s) { BfileClick(s); };

    LBkari = new vcl::TListBox(this, u"LBkari");
    LBkari->SetBounds(16, 90, 600, 250);
    LBkari->OnClick = [this](vcl::TObject* s) { LBkariClick(s); };

    MakeRangeControls();
    Bst->OnClick = [this](vcl::TObject* s) { BstClick(s); };
    Bed->OnClick = [this](vcl::TObject* s) { BedClick(s); };
    MakeLabel(this, u"Lstartid", u"開始番号：", 630, 168);
    Estartid = MakeEdit(this, u"Estartid", 700, 164, 80);

    SGtaiou = kuser::MakeMappingGrid(this, 80);
    SGtaiou->SetColWidths(8, 130); // the account column
    SGtaiou->OnClick = [this](vcl::TObject* s) { SGtaiouClick(s); };

    Bcan = MakeButton(this, u"Bcan", u"取り消し再設定", 16, 440, 130, 28);
    Bclearset = MakeButton(this, u"Bclearset", u"設定をやり直す", 156, 440, 130, 28);

    CBuwagaki = new vcl::TCheckBox(this, u"CBuwagaki");
    CBuwagaki->SetCaption(u"既登録IDは上書きする");
    CBuwagaki->SetBounds(320, 444, 200, 24);

    Btouroku = MakeButton(this, u"Btouroku", u"登　録", 560, 436, 120, 36);
    Btouroku->OnClick = [this](vcl::TObject* s) { BtourokuClick(s); };

    MakeLabel(this, u"Lkekka", u"結果ログ：", 16, 492);
    CBkekka = new vcl::TComboBox(this, u"CBkekka");
    CBkekka->SetBounds(90, 488, 430, 24);
    CBkekka->SetStyle(vcl::csDropDownList);

    Lhyouziexp = MakeLabel(this, u"Lhyouziexp", u"説明を表示", 560, 492);
    Lhyouziexp->SetCursor(vcl::crHandPoint);
    Lhyouziexp->Font().SetColor(vcl::clBlue);
    Lhyouziexp->OnClick = [this](vcl::TObject* s) { LhyouziexpClick(s); };

    MakeCloseButton(710);

    WireSharedHandlers();

    OnCreate = [this](vcl::TObject* s) { FormCreate(s); };
    OnActivate = [this](vcl::TObject* s) { FormActivate(s); };
    FileDialog = this;
}

// Clears the global only while it still names this object, so destroying an older instance leaves
// a newer one reachable.
TFileDialog::~TFileDialog()
{
    if (FileDialog == this)
        FileDialog = nullptr;
}

void TFileDialog::FillTitles()
{
    kuser::FillMappingTitles(*SGtaiou, kItemTitles);
}

// Grades count from 1 and the list from 0. A grade outside the list gives 0, which the callers
// turn into the year 2000.
int TFileDialog::EntryYearOfGrade(int grade) const
{
    const std::vector<int>& years = sx::users::RegisterEnv().entryYears.twoDigit;
    return grade >= 1 && static_cast<std::size_t>(grade) <= years.size() ? years[static_cast<std::size_t>(grade - 1)]
                                                                         : 0;
}

void TFileDialog::FormCreate(vcl::TObject*)
{
    FillTitles();
    sx::users::RegisterSettings& env = sx::users::RegisterEnv();
    CBgakunen->Items().Clear();
    // Grade g lands at index g - 1, which CBgakunenClick relies on when it adds 1 back. At most 12
    // grades are offered.
    for (int g = 1; g <= std::min(env.grades, 12); ++g)
        CBgakunen->Items().Add(plat::IntToStr(g) + u"年");
    RememberColWidths();
    m_placement.Create(*this, u"sxz_kuser_2");
}

// The visibility is set directly to match the first kind, pupils, instead of going through
// CBusersyubetuClick. The year belongs to grade 1, the entry selected here; with no grades in the
// settings the selection is -1.
void TFileDialog::FormActivate(vcl::TObject*)
{
    CBusersyubetu->SetItemIndex(0);
    CBgakunen->SetItemIndex(CBgakunen->Items().Count() > 0 ? 0 : -1);
    Enendo->SetText(plat::IntToStr(2000 + EntryYearOfGrade(1)));
    Pseito->SetVisible(true);
    CBv3->SetVisible(true);
    Lv3setumei->SetVisible(true);
    m_placement.Activated(*this);
}

// Grade and entry year apply to pupils only, and the V3 layout is not offered when the file itself
// names the kind.
void TFileDialog::CBusersyubetuClick(vcl::TObject*)
{
    const int kind = CBusersyubetu->ItemIndex();
    Pseito->SetVisible(kind == sx::users::kImportPupils);
    CBv3->SetVisible(kind != sx::users::kImportKindFromFile);
    Lv3setumei->SetVisible(kind != sx::users::kImportKindFromFile);
}

// Index 1 is the second grade: with 23 stored for it the field becomes 2023. No selection, index
// -1, asks for grade 0.
void TFileDialog::CBgakunenClick(vcl::TObject*)
{
    Enendo->SetText(plat::IntToStr(2000 + EntryYearOfGrade(CBgakunen->ItemIndex() + 1)));
}

void TFileDialog::BfileClick(vcl::TObject*)
{
    if (!kuser::ChooseClassList(*ODfile, m_lines))
        return;
    kuser::ShowLines(*LBkari, m_lines);
    // Only the ID item, column 1, loses its mapping; the other items carry theirs over to the new
    // file.
    SGtaiou->SetCells(1, 1, u"");
}

// A negative result leaves Estartid alone; otherwise the field gets the result plus one, so 0
// becomes 1.
void TFileDialog::LBkariClick(vcl::TObject*)
{
    const int first = kuser::PickRangeLine(*LBkari, m_lines, *SGtaiou, *Estartnum, *Eendnum);
    if (first >= 0)
        Estartid->SetText(plat::IntToStr(first + 1));
}

// The tag on LBkari records which end was asked for last: 0 for the start here, 1 for the end in
// BedClick. PickRangeLine receives the list and with it this tag.
void TFileDialog::BstClick(vcl::TObject*)
{
    Estartnum->SetText(u"");
    LBkari->SetTag(0);
}

void TFileDialog::BedClick(vcl::TObject*)
{
    Eendnum->SetText(u"");
    LBkari->SetTag(1);
}

// MappingClick works on m_mapping, so the selected cell is read for Bcan's tag after the call.
// Only a positive target is written: target 3 with column 5 clicked puts 5 into cell (3, 1).
void TFileDialog::SGtaiouClick(vcl::TObject*)
{
    const int target = sx::users::MappingClick(m_mapping, SGtaiou->Col(), SGtaiou->Row());
    Bcan->SetTag(m_mapping.selectedCell);
    if (target > 0)
        SGtaiou->SetCells(target, 1, plat::IntToStr(SGtaiou->Col()));
}

// The mapping is cleared on unticking as well, which therefore ends with an empty one. Ticking
// then writes the layout for the chosen kind; entries of 0 or less leave their cell empty.
void TFileDialog::CBv3Click(vcl::TObject*)
{
    for (int c = 1; c <= 9; ++c)
        SGtaiou->SetCells(c, 1, u"");
    if (!CBv3->Checked())
        return;
    const sx::users::ImportMapping mapping = sx::users::V3ImportMapping(CBusersyubetu->ItemIndex());
    for (int c = 1; c < sx::users::kImportItemCount; ++c) {
        if (mapping[static_cast<std::size_t>(c)] > 0)
            SGtaiou->SetCells(c, 1, plat::IntToStr(mapping[static_cast<std::size_t>(c)]));
    }
}

void TFileDialog::BtourokuClick(vcl::TObject*)
{
    const sx::users::RegisterSettings& env = sx::users::RegisterEnv();
    sx::users::RegisterFromFileRequest request;
    request.kindIndex = CBusersyubetu->ItemIndex();
    request.entryYear = plat::Trim(Enendo->Text());
    request.start = NumberOf(Estartnum->Text());
    request.end = NumberOf(Eendnum->Text());
    request.startId = NumberOf(Estartid->Text());
    request.overwrite = CBuwagaki->Checked();
    // Holds row 2 of the grid counted from 0, so clicked[0] is grid column 1, while
    // request.mapping is filled from index 1.
    std::vector<UnicodeString> clicked;
    for (int c = 1; c < kMapCols; ++c)
        clicked.push_back(SGtaiou->Cells(c, 2));
    for (int c = 1; c < sx::users::kImportItemCount; ++c)
        request.mapping[static_cast<std::size_t>(c)] = NumberOf(SGtaiou->Cells(c, 1));
    request.idsFromFile = sx::users::IdsComeFromFile(request.mapping, clicked);
    request.schoolNumber3 = env.schoolNumber3;
    request.affiliations = env.affiliations;
    request.classNames = env.classNames;
    request.lockNeeded = env.lockMode == 2 || env.lockMode == 3;

    CBkekka->Items().Clear();
    vcl::Screen->SetCursor(vcl::crHourGlass);
    const sx::users::RegisterFromFileResult result = sx::users::RegisterUsersFromFile(m_lines, request);
    // Set back before any message box opens, on the refusal path too.
    vcl::Screen->SetCursor(vcl::crDefault);
    // A refusal leaves the result log empty, since it was cleared before the run.
    if (!result.refusal.empty()) {
        vcl::ShowMessage(result.refusal);
        return;
    }
    for (const UnicodeString& entry : result.entries)
        CBkekka->Items().Add(entry);
    if (!result.entries.empty())
        CBkekka->SetItemIndex(0);
    for (const UnicodeString& message : result.messages)
        vcl::ShowMessage(message);
}

// Index 1 is the second help page, the one about registering from a file. Without a help dialog
// the click does nothing.
void TFileDialog::LhyouziexpClick(vcl::TObject*)
{
    if (HelpDialog)
        HelpDialog->ShowPage(1);
}
