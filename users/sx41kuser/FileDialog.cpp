#include "FileDialog.h"

#include <cmath>

#include "HelpDialog.h"
#include "common/forms/PageBuild.h"
#include "common/LockFiles.h"
#include "platform/Paths.h"
#include "users/RegisterStartUp.h"
#include "vcl/Vcl.h"

TFileDialog* FileDialog = nullptr;

namespace {

using sx::forms::MakeButton;
using sx::forms::MakeEdit;
using sx::forms::MakeLabel;

constexpr int kMapCols = 30;
constexpr const char16_t* kItemTitles[] = {u"利用者ID", u"氏名", u"学年・所属", u"組",
                                           u"席",       u"住所", u"連絡先",     u"マイページアカウント"};

int NumberOf(UnicodeStringView text)
{
    return plat::StrToIntDef(plat::Trim(text), 0);
}

} // namespace

TFileDialog::TFileDialog(vcl::TComponent* owner) : vcl::TForm(owner, u"FileDialog")
{
    SetCaption(u"〈利用者管理〉　ファイルを利用して利用者を登録する");
    SetClientSize(840, 600);
    SetPosition(vcl::poScreenCenter);
    Font().SetName(u"ＭＳ Ｐゴシック");
    Font().SetSize(10);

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

    Bfile = MakeButton(this, u"Bfile", u"ファイルを選択", 16, 52, 140, 30);
    Bfile->OnClick = [this](vcl::TObject* s) { BfileClick(s); };
    ODfile = new vcl::TOpenDialog(this, u"ODfile");
    ODfile->SetFilter(u"CSVファイル|*.csv|テキストファイル|*.txt|すべてのファイル|*.*");

    LBkari = new vcl::TListBox(this, u"LBkari");
    LBkari->SetBounds(16, 90, 600, 250);
    LBkari->OnClick = [this](vcl::TObject* s) { LBkariClick(s); };

    MakeLabel(this, u"Lstartnum", u"開始：", 630, 96);
    Estartnum = MakeEdit(this, u"Estartnum", 680, 92, 60);
    Bst = MakeButton(this, u"Bst", u"再設定", 748, 92, 72, 24);
    Bst->OnClick = [this](vcl::TObject* s) { BstClick(s); };
    MakeLabel(this, u"Lendnum", u"終了：", 630, 128);
    Eendnum = MakeEdit(this, u"Eendnum", 680, 124, 60);
    Bed = MakeButton(this, u"Bed", u"再設定", 748, 124, 72, 24);
    Bed->OnClick = [this](vcl::TObject* s) { BedClick(s); };
    MakeLabel(this, u"Lstartid", u"開始番号：", 630, 168);
    Estartid = MakeEdit(this, u"Estartid", 700, 164, 80);

    SGtaiou = new vcl::TStringGrid(this, u"SGtaiou");
    SGtaiou->SetBounds(16, 352, 814, 79);
    SGtaiou->SetColCount(kMapCols);
    SGtaiou->SetRowCount(3);
    SGtaiou->SetFixedRows(0);
    SGtaiou->SetFixedCols(1);
    SGtaiou->SetDefaultRowHeight(18);
    SGtaiou->SetColWidths(0, 100);
    for (int c = 1; c < kMapCols; ++c)
        SGtaiou->SetColWidths(c, c == 8 ? 130 : 80);
    SGtaiou->OnClick = [this](vcl::TObject* s) { SGtaiouClick(s); };

    Bcan = MakeButton(this, u"Bcan", u"取り消し再設定", 16, 440, 130, 28);
    Bcan->OnClick = [this](vcl::TObject* s) { BcanClick(s); };
    Bclearset = MakeButton(this, u"Bclearset", u"設定をやり直す", 156, 440, 130, 28);
    Bclearset->OnClick = [this](vcl::TObject* s) { BclearsetClick(s); };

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

    BBclose = new vcl::TBitBtn(this, u"BBclose");
    BBclose->SetCaption(u"閉じる");
    BBclose->SetBounds(710, 548, 120, 36);
    BBclose->SetModalResult(vcl::mrClose);

    ResizeKit1 = new vcl::TResizeKit(this, u"ResizeKit1");
    ResizeKit1->OnExitResize = [this](vcl::TObject* s, double x, double y) { ResizeKit1ExitResize(s, x, y); };

    OnCreate = [this](vcl::TObject* s) { FormCreate(s); };
    OnActivate = [this](vcl::TObject* s) { FormActivate(s); };
    OnCloseQuery = [this](vcl::TObject* s, bool& c) { FormCloseQuery(s, c); };
    FileDialog = this;
}

TFileDialog::~TFileDialog()
{
    if (FileDialog == this)
        FileDialog = nullptr;
}

void TFileDialog::FillTitles()
{
    SGtaiou->SetCells(0, 0, u"登録項目");
    SGtaiou->SetCells(0, 1, u"対応番号");
    SGtaiou->SetCells(0, 2, u"読込んだデータ");
    for (int c = 1; c <= 8; ++c)
        SGtaiou->SetCells(c, 0, kItemTitles[c - 1]);
}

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
    for (int g = 1; g <= std::min(env.grades, 12); ++g)
        CBgakunen->Items().Add(plat::IntToStr(g) + u"年");
    for (int c = 0; c < kMapCols; ++c)
        m_designWidths.push_back(SGtaiou->ColWidths(c));
    m_placement.Create(*this, u"sxz_kuser_2");
}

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

void TFileDialog::FormCloseQuery(vcl::TObject*, bool& canClose)
{
    canClose = true;
    m_placement.Closing(*this);
}

void TFileDialog::CBusersyubetuClick(vcl::TObject*)
{
    const int kind = CBusersyubetu->ItemIndex();
    Pseito->SetVisible(kind == sx::users::kImportPupils);
    CBv3->SetVisible(kind != sx::users::kImportKindFromFile);
    Lv3setumei->SetVisible(kind != sx::users::kImportKindFromFile);
}

void TFileDialog::CBgakunenClick(vcl::TObject*)
{
    Enendo->SetText(plat::IntToStr(2000 + EntryYearOfGrade(CBgakunen->ItemIndex() + 1)));
}

void TFileDialog::BfileClick(vcl::TObject*)
{
    if (!ODfile->Execute())
        return;
    std::vector<UnicodeString> lines;
    const int err = sx::users::LoadImportFile(ODfile->FileName(), lines);
    const UnicodeString& start = sx::users::RegisterEnv().startFolder;
    if (!start.empty())
        plat::SetCurrentDir(start);
    if (err != 0) {
        sx::ShowFileError(ODfile->FileName(), err, false);
        return;
    }
    m_lines = std::move(lines);
    LBkari->Items().Clear();
    for (const UnicodeString& line : m_lines)
        LBkari->Items().Add(line);
    SGtaiou->SetCells(1, 1, u"");
}

void TFileDialog::LBkariClick(vcl::TObject*)
{
    const int position = LBkari->ItemIndex();
    if (position < 0 || position >= static_cast<int>(m_lines.size()))
        return;
    const std::vector<UnicodeString> fields = sx::users::ImportFields(m_lines[static_cast<std::size_t>(position)]);
    for (int c = 1; c < kMapCols; ++c)
        SGtaiou->SetCells(c, 2,
                          static_cast<std::size_t>(c) <= fields.size() ? fields[static_cast<std::size_t>(c - 1)]
                                                                       : UnicodeString());
    if (LBkari->Tag() == 0) {
        Estartnum->SetText(plat::IntToStr(position));
        if (Eendnum->Text().empty())
            Eendnum->SetText(plat::IntToStr(static_cast<long long>(m_lines.size()) - 1));
        Estartid->SetText(plat::IntToStr(position + 1));
        LBkari->SetTag(1);
    } else {
        Eendnum->SetText(plat::IntToStr(position));
        LBkari->SetTag(0);
    }
}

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

void TFileDialog::SGtaiouClick(vcl::TObject*)
{
    const int target = sx::users::MappingClick(m_mapping, SGtaiou->Col(), SGtaiou->Row());
    Bcan->SetTag(m_mapping.selectedCell);
    if (target > 0)
        SGtaiou->SetCells(target, 1, plat::IntToStr(SGtaiou->Col()));
}

void TFileDialog::BcanClick(vcl::TObject*)
{
    if (Bcan->Tag() > 0)
        SGtaiou->SetCells(Bcan->Tag(), 1, u"");
    Bcan->SetTag(0);
    m_mapping.selectedCell = 0;
}

void TFileDialog::BclearsetClick(vcl::TObject*)
{
    for (int c = 1; c < kMapCols; ++c)
        SGtaiou->SetCells(c, 1, u"");
}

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
    vcl::Screen->SetCursor(vcl::crDefault);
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

void TFileDialog::LhyouziexpClick(vcl::TObject*)
{
    if (HelpDialog)
        HelpDialog->ShowPage(1);
}

void TFileDialog::ResizeKit1ExitResize(vcl::TObject*, double x, double y)
{
    auto round = [](double v) { return static_cast<int>(std::floor(v + 0.5)); };
    SGtaiou->SetWidth(round(814 * x));
    SGtaiou->SetHeight(round(79 * y));
    for (std::size_t c = 0; c < m_designWidths.size(); ++c)
        SGtaiou->SetColWidths(static_cast<int>(c), round(m_designWidths[c] * x));
    SGtaiou->SetDefaultRowHeight(round(18 * y));
}
