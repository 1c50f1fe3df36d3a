#pragma once
// The main window of sx41init: the map of the suite's data, each kind a
// label that opens its reset dialog, deletes the new arrivals or hands over
// to the program that keeps it; the warning panel with the image backup.
#include <vector>
#include "InitPlacement.h"
#include "maintenance/InitBackup.h"
#include "vcl/Forms.h"

namespace vcl {
class TLabel;
class TButton;
class TMemo;
class TPanel;
class TStatusBar;
class TMainMenu;
class TMenuItem;
class TSaveDialog;
} // namespace vcl

class TMainForm : public vcl::TForm {
public:
    explicit TMainForm(vcl::TComponent* owner);
    ~TMainForm() override;

    // The data labels, named as the handlers they run.
    vcl::TLabel* Label4 = nullptr;  // 蔵書書誌データ：
    vcl::TLabel* Label5 = nullptr;  // WEB所蔵データ：
    vcl::TLabel* Label7 = nullptr;  // 新着図書データ：
    vcl::TLabel* Label21 = nullptr; // *蔵書統計データ：
    vcl::TLabel* Label6 = nullptr;  // **廃棄データ：
    vcl::TLabel* Label10 = nullptr; // *利用者データ：
    vcl::TLabel* Label11 = nullptr; // *資料貸出データ：
    vcl::TLabel* Label13 = nullptr; // *利用者貸出データ
    vcl::TLabel* Label12 = nullptr; // 貸出統計データ
    vcl::TLabel* Label14 = nullptr; // *発注帳簿：
    vcl::TLabel* Label15 = nullptr; // *発注・受入の記録データ：
    vcl::TLabel* Label16 = nullptr; // *受入統計データ：
    vcl::TLabel* Label31 = nullptr; // *年度会計処理データ：
    vcl::TLabel* Label17 = nullptr; // **システム環境データ：
    vcl::TLabel* Label18 = nullptr; // **端末毎の環境データ：
    vcl::TLabel* Label19 = nullptr; // **書店などの個別館設定データ：
    vcl::TLabel* Label29 = nullptr; // *蔵書インデックスデータ：

    vcl::TLabel* LnoLock = nullptr;
    vcl::TLabel* Lidhttp = nullptr;
    vcl::TLabel* Lsyspath = nullptr;    // hidden: the data root
    vcl::TLabel* Lschoolnum = nullptr;  // hidden
    vcl::TLabel* Lschoolname = nullptr; // hidden
    vcl::TStatusBar* SBhelp = nullptr;
    vcl::TButton* BBclose = nullptr;

    vcl::TPanel* Pwarning = nullptr; // 重要な注意
    vcl::TLabel* Limgbkup = nullptr;
    vcl::TButton* Bpclose = nullptr;
    vcl::TPanel* Prireki = nullptr; // このメニューの更新履歴
    vcl::TMemo* Mrireki = nullptr;
    vcl::TLabel* LclosePrireki = nullptr;
    vcl::TSaveDialog* SDbackup = nullptr;

    vcl::TMainMenu* MainMenu1 = nullptr;
    vcl::TMenuItem* N1 = nullptr;  // メニュー
    vcl::TMenuItem* N2 = nullptr;  // このメニューを終了する
    vcl::TMenuItem* N3 = nullptr;  // イメージバックアップを実行
    vcl::TMenuItem* N4 = nullptr;  // ヘルプ
    vcl::TMenuItem* N5 = nullptr;  // このメニューのマニュアルを参照
    vcl::TMenuItem* N6 = nullptr;  // このメニューの最新版をダウンロードする
    vcl::TMenuItem* N7 = nullptr;  // 起動時のウィンドウ表示
    vcl::TMenuItem* N8 = nullptr;  // オリジナルに戻す
    vcl::TMenuItem* N9 = nullptr;  // 終了時の状態を保存
    vcl::TMenuItem* N10 = nullptr; // このメニューの更新情報
    vcl::TMenuItem* N11 = nullptr; // バージョン情報

    void FormCreate(vcl::TObject* sender);
    void FormActivate(vcl::TObject* sender);
    void FormCloseQuery(vcl::TObject* sender, bool& canClose);
    void BpcloseClick(vcl::TObject* sender);
    void Label4Click(vcl::TObject* sender);
    void Label12Click(vcl::TObject* sender);
    void Label7Click(vcl::TObject* sender);
    void HandOverClick(int index); // Label21Click .. Label29Click
    void LimgbkupClick(vcl::TObject* sender);
    void N8Click(vcl::TObject* sender);
    void N9Click(vcl::TObject* sender);
    void N10Click(vcl::TObject* sender);
    void LclosePrirekiClick(vcl::TObject* sender);

    bool Ended() const { return m_closed; }

private:
    void BuildMenu();
    void BuildMap();
    void BuildPanels();
    vcl::TLabel* DataLabel(vcl::TWinControl* parent, UnicodeStringView name, UnicodeStringView caption, int top,
                           UnicodeStringView hint);

    TInitPlacement m_placement;
    bool m_closed = false; // refused at start, a newer build taken, or handed over
};

extern TMainForm* MainForm;

// The save dialog of the main window, then the backup of `kind` (after its notices).
void RunBackupWithDialog(sx::BackupKind kind);
