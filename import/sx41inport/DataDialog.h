#pragma once
// The import dialog: the file as a table, the start row, the column mapping
// (or tagged cells), the per-collection panel, the range and options, and
// the run with its result lines.
#include <array>
#include <functional>
#include <memory>
#include <vector>
#include "common/WindowPlacement.h"
#include "import/FieldMapping.h"
#include "import/ImportRun.h"
#include "import/ImportValues.h"
#include "vcl/Vcl.h"

class TDataDialog : public vcl::TForm {
public:
    explicit TDataDialog(vcl::TComponent* owner);
    ~TDataDialog() override;

    // ---- the per-collection panel ----
    vcl::TPanel* Pkobetukan;
    vcl::TComboBox *CBmise, *CBhimoku, *CBsyubetu, *CBsiryou, *CBbetu, *CBkyouka, *CBtana;
    vcl::TEdit *Eukey, *Egenbo, *Etuika, *Ewari, *Eszei;
    vcl::TComboBox *CBkinka, *CBwsiki, *CBzsiki;
    vcl::TRadioButton *RBkobetu_text, *RBkobetu_list;
    vcl::TCheckBox *CBkoteiKobetu, *CBsaikeisan;
    vcl::TLabel* LkobetukanData;
    vcl::TButton* BkensaKobetu;
    vcl::TPanel *Pkobetufile, *Pkobetuset, *Pkensakukekka;
    vcl::TLabel *Lexptext, *Lexpfile, *Lexphokan, *LexpTuikaari;
    vcl::TComboBox* CBkfile;
    vcl::TButton *BnewKDfile, *BkfileSave, *Breset, *Btoday, *Bksave, *Bnext, *Bnext2, *Bbefour, *Bsavekobetukan;
    vcl::TUpDown *UDwari, *UDzei;
    std::array<vcl::TLabel*, sx::inport::kPickListCount> Lhen{}; // "追加あり" by list kind
    vcl::TProgressBar* PGBdata;
    // ---- step 1: the preview ----
    vcl::TPanel* Pset1;
    vcl::TLabel* Lfilename; // caption the path, tag the data kind
    vcl::TButton* BloadFile;
    vcl::TLabel* Lstline;
    vcl::TButton* Btopdata;
    vcl::TStringGrid* SGtopdata;
    std::array<vcl::TLabel*, 5> Lline{};
    // ---- step 2: the mapping ----
    vcl::TPanel* Pset2;
    vcl::TStringGrid* SGtaiou;
    vcl::TButton *Bsttaiou, *Bedtaiou, *Bdeltag;
    vcl::TLabel *Ltaiouexp, *Ldellast, *Lsavetaiou, *Lloadtaiou;
    vcl::TCheckBox* CBtaiou;
    vcl::TButton* Bback;
    // ---- step 4: range, options and the run ----
    vcl::TPanel* Pset3;
    vcl::TEdit *Estnum, *Eednum, *Eaddnum;
    vcl::TLabel* Laddnum;
    vcl::TCheckBox *CBalldata, *CBuwagaki, *CBnotext, *CBindex, *CBaddnum;
    vcl::TButton* Binport;
    vcl::TListBox* CBlogs;
    vcl::TBitBtn* BBcan;
    vcl::TLabel *Lpoint1, *Lpoint2, *Lpoint3, *Lpoint4;
    vcl::TPanel* Pprog;
    vcl::TProgressBar* PGinport;
    vcl::TLabel *Ldatanumtl, *Ldatanum, *Lsyorinum;
    vcl::TLabel* Lkeizoku; // shown when the dialog is asked to close during a run
    vcl::TMemo *Mbsyosi, *Mlsyosi;
    vcl::TTimer* Ttimer;
    vcl::TResizeKit* ResizeKit1;

    void FormCreate(vcl::TObject* sender);
    void FormActivate(vcl::TObject* sender);
    void FormCloseQuery(vcl::TObject* sender, bool& canClose);
    void BloadFileClick(vcl::TObject* sender);
    void SGtopdataClick(vcl::TObject* sender);
    void SGtopdataTopLeftChanged(vcl::TObject* sender);
    void BtopdataClick(vcl::TObject* sender);
    void Lpoint2Click(vcl::TObject* sender);
    void Lpoint3Click(vcl::TObject* sender);
    void BsttaiouClick(vcl::TObject* sender);
    void BedtaiouClick(vcl::TObject* sender);
    void SGtaiouClick(vcl::TObject* sender);
    void SGtaiouDrawCell(vcl::TObject* sender, int col, int row, const vcl::TRect& rect, vcl::TGridDrawState state);
    void SGtaiouTopLeftChanged(vcl::TObject* sender);
    void LdellastClick(vcl::TObject* sender);
    void BdeltagClick(vcl::TObject* sender);
    void CBtaiouClick(vcl::TObject* sender);
    void LsavetaiouClick(vcl::TObject* sender);
    void LloadtaiouClick(vcl::TObject* sender);
    void CBalldataClick(vcl::TObject* sender);
    void CBaddnumClick(vcl::TObject* sender);
    void BbackClick(vcl::TObject* sender);
    void BkensaKobetuClick(vcl::TObject* sender);
    void RBkobetu_textClick(vcl::TObject* sender);
    void RBkobetu_listClick(vcl::TObject* sender);
    void CBkoteiKobetuClick(vcl::TObject* sender);
    void BksaveClick(vcl::TObject* sender);
    void CBkfileClick(vcl::TObject* sender);
    void BnewKDfileClick(vcl::TObject* sender);
    void BkfileSaveClick(vcl::TObject* sender);
    void BresetClick(vcl::TObject* sender);
    void BtodayClick(vcl::TObject* sender);
    void BnextClick(vcl::TObject* sender);
    void BbefourClick(vcl::TObject* sender);
    void BsavekobetukanClick(vcl::TObject* sender);
    // The panel's routines; results as the logic units give them.
    void ListCollectionFiles();
    int ReadCollectionMode();
    int ReadCollectionDefaults();
    int WriteCollectionDefaults();
    int CheckImportCollectionData();
    void SaveExtendedMasterLists();
    void BinportClick(vcl::TObject* sender);
    void TtimerTimer(vcl::TObject* sender);
    void ResizeKit1ExitResize(vcl::TObject* sender, double x, double y);

    // The main form opens the dialog for a new file: the last run's lines
    // and notes go, the abort button reads "中止" again.
    void ResetForNewFile();

    int CurrentStep() const { return m_step; }
    int TargetColumn() const { return m_targetColumn; }
    bool StartRowPicking() const { return m_startRowPicking; }
    bool MappingMode() const { return m_mappingMode; }
    bool Running() const { return m_running; }
    // The program closes during a run (a termination signal, the end of the
    // session): the run ends after its current row, with the catalogue base
    // over every row it registered, and the dialog closes after it.
    void EndRunForClose() { m_endRequested = true; }
    bool EndRequested() const { return m_endRequested; }
    // The pick lists as loaded at creation (and extended by the check).
    sx::inport::PickLists& PickLists() { return m_lists; }

    // The keywords of a stored row into the index (the import's own unless set).
    std::function<void(int n, const sx::inport::ConvertedRow& row, int& step)> indexRow;
    // 1 when the last reading of the chosen default file succeeded.
    int DefaultFileState() const { return m_defaultFileState; }
    // Runs once per row of a run, after the window's messages (tests look in here).
    std::function<void(int row)> onRunRow;

private:
    void ShowPickList(int kind);
    void IndexStoredRow(int n, const sx::inport::ConvertedRow& row, int& step);
    void BuildPanel();
    void BuildPreview();
    void BuildMapping();
    void BuildRange();
    void ResetMappingState();
    bool LoadFile();
    void SetTarget(int col);
    void StartStep(int step, bool picking);
    sx::inport::MappingRow MappingRow() const;
    void SetMappingRow(const sx::inport::MappingRow& row);
    void EnableDuringRun(bool enabled);
    void SetEditing(bool on);
    sx::inport::ConversionOptions RunOptions() const;

    sx::inport::PickLists m_lists;
    std::unique_ptr<sx::WindowPlacement> m_placement;
    std::vector<int> m_previewWidths, m_mappingWidths;
    int m_loadedRows = 0;
    int m_step = 0;
    int m_defaultFileState = 0;
    int m_targetColumn = 0;
    bool m_startRowPicking = false;
    bool m_mappingMode = false;
    bool m_running = false;
    bool m_endRequested = false;
    bool m_markShown = true;
    std::vector<std::pair<vcl::TControl*, bool>> m_enabledBeforeRun;
};

extern TDataDialog* DataDialog;
