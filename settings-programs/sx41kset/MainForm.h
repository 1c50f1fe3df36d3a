#pragma once
// The settings hub's window: one button per settings program, the hover
// explanation, the menu login panel and the import panel of the old lists.
#include <vector>
#include "common/MenuLogin.h"
#include "settings-programs/sx41kset/KsetCommon.h"
#include "vcl/Forms.h"

namespace vcl {
class TLabel;
class TButton;
class TEdit;
class TListBox;
class TPanel;
class TStatusBar;
class TMainMenu;
class TMenuItem;
class TOpenDialog;
} // namespace vcl

class TMainForm : public vcl::TForm {
public:
    explicit TMainForm(vcl::TComponent* owner);
    ~TMainForm() override;

    vcl::TPanel* Pbase = nullptr;
    std::vector<vcl::TButton*> buttons; // in the order of sx::HubButtons()
    vcl::TPanel* Pexp = nullptr;
    vcl::TLabel* Lexp = nullptr;
    vcl::TLabel* Lidhttp = nullptr;
    vcl::TStatusBar* SBhelp = nullptr;
    vcl::TLabel* Lsyspath = nullptr; // hidden: the folder the hub started in

    // The menu login.
    vcl::TPanel* Pninsyou = nullptr;
    vcl::TEdit* Euser = nullptr;
    vcl::TEdit* Epass = nullptr;
    vcl::TLabel* Lninclose = nullptr;

    // The import of the version-3.2 lists.
    vcl::TPanel* Pv32inport = nullptr;
    std::vector<vcl::TButton*> importButtons; // Bmisesxi ... Bhimokusxi
    vcl::TListBox* LBsxidata = nullptr;
    vcl::TLabel* Lsxiexp = nullptr;
    vcl::TButton* Bsavesxi = nullptr;
    vcl::TButton* Bcansxi = nullptr;
    vcl::TLabel* Lclosev32 = nullptr;
    vcl::TOpenDialog* ODsxi = nullptr;

    vcl::TMainMenu* MainMenu1 = nullptr;
    vcl::TMenuItem* N1 = nullptr;  // メニュー
    vcl::TMenuItem* N2 = nullptr;  // 個別館データのインポート
    vcl::TMenuItem* N3 = nullptr;  // ShelvixV3.2個別館データのインポート
    vcl::TMenuItem* N4 = nullptr;  // note
    vcl::TMenuItem* N5 = nullptr;  // note
    vcl::TMenuItem* N6 = nullptr;  // このメニューを終了する
    vcl::TMenuItem* N7 = nullptr;  // ヘルプ
    vcl::TMenuItem* N8 = nullptr;  // このメニューの最新版をダウンロード
    vcl::TMenuItem* N9 = nullptr;  // バージョン情報

    void FormCreate(vcl::TObject* sender);
    void FormActivate(vcl::TObject* sender);
    void FormCloseQuery(vcl::TObject* sender, bool& canClose);
    void BschoolClick(vcl::TObject* sender); // every settings button
    void BschoolMouseEnter(vcl::TObject* sender);
    void PbaseMouseMove(vcl::TObject* sender);
    void EuserKeyPress(vcl::TObject* sender, char16_t& key);
    void EpassKeyPress(vcl::TObject* sender, char16_t& key);
    void LnincloseClick(vcl::TObject* sender);
    void N3Click(vcl::TObject* sender);
    void BmisesxiClick(vcl::TObject* sender); // every import button
    void BsavesxiClick(vcl::TObject* sender);
    void BcansxiClick(vcl::TObject* sender);

    sx::MenuLogin& Login() { return m_login; }
    int ImportKind() const { return Bsavesxi ? m_importKind : -1; }

private:
    void BuildButtons();
    void BuildLogin();
    void BuildImport();
    void BuildMenu();
    void LoginEnter(bool fromUser);
    void ShowLoginPanel();
    void ClearPreview();
    sx::HubWindowHooks Window();

    sx::MenuLogin m_login{sx::KsetGuardedMenus()};
    std::vector<UnicodeString> m_preview; // what the import would write
    int m_importKind = -1;
    bool m_closed = false; // refused at start, or a newer build taken
};

extern TMainForm* MainForm;
