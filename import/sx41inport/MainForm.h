#pragma once
// The import's main form: a small wizard that takes the data kind and the
// import file, then opens the import dialog with them.
#include <memory>
#include "common/WindowPlacement.h"
#include "vcl/Vcl.h"

class TMainForm : public vcl::TForm {
public:
    explicit TMainForm(vcl::TComponent* owner);
    ~TMainForm() override;

    vcl::TLabel* Lsyspath;  // the data root, hidden
    vcl::TLabel* Ldatamode; // its tag holds the data kind
    vcl::TLabel* Lclickexp;
    vcl::TPanel* Pdata;
    vcl::TLabel *L1, *L2, *L3, *L4;
    vcl::TPanel *Psyosi, *Phat, *Puser, *Pkasidasi;
    vcl::TLabel *Label11, *Label10, *Label9, *Lbackkasi;
    vcl::TButton* Bdatanext;
    vcl::TPanel* Bexe;
    vcl::TButton* Bfile;
    vcl::TLabel* Lfileagain;
    vcl::TEdit* Efilename;
    vcl::TBitBtn* BBterm;
    vcl::TLabel* Lhaitaexp;
    vcl::TLabel* Lidhttp;
    vcl::TStatusBar* SBhelp;
    vcl::TOpenDialog* ODfile;
    vcl::TResizeKit* ResizeKit1;
    vcl::TMainMenu* MainMenu1;
    vcl::TMenuItem *N1, *N2, *N3, *Wen1, *N6, *N8, *N9, *N10, *N4, *N5;

    void FormCreate(vcl::TObject* sender);
    void FormActivate(vcl::TObject* sender);
    void FormCloseQuery(vcl::TObject* sender, bool& canClose);
    void L1Click(vcl::TObject* sender);
    void BackClick(vcl::TObject* sender);
    void BdatanextClick(vcl::TObject* sender);
    void BfileClick(vcl::TObject* sender);
    void LfileagainClick(vcl::TObject* sender);
    void LidhttpMouseMove(vcl::TObject* sender);
    void LidhttpMouseLeave(vcl::TObject* sender);
    void N2Click(vcl::TObject* sender);
    void N9Click(vcl::TObject* sender);
    void N10Click(vcl::TObject* sender);
    void Wen1Click(vcl::TObject* sender);
    void N6Click(vcl::TObject* sender);
    void N5Click(vcl::TObject* sender);

    int DataKind() const { return Ldatamode->Tag(); }
    // Sets the current folder back to the data root after a file dialog.
    void BackToDataRoot();
    // The screen noted at start, and the save-at-exit state both windows share.
    const sx::ScreenLimits& Screen() const { return m_screen; }
    bool& KeepWindowStates() { return m_keepWindowStates; }
    bool Closed() const { return m_closed; }

private:
    void BuildMenu();
    void BuildKinds();
    bool StartUp();
    // The file dialog of "次へ" and "ファイルを指定"; on a chosen file the import dialog.
    void ChooseFileAndOpen();

    std::unique_ptr<sx::WindowPlacement> m_placement;
    sx::ScreenLimits m_screen;
    bool m_keepWindowStates = false;
    bool m_closed = false;
};

extern TMainForm* MainForm;
