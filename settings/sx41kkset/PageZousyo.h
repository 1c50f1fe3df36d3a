/*
 * Declares the page object that ties a tab's controls to one model struct and reports edits to its
 * host. The control pointers are null until Build runs, so Build comes before every method that
 * shows, collects, reads or saves.
 */
#pragma once
// The page "書誌登録の端末設定": this PC's cataloguing switches, kept in
// C:\SX41LENV\wtanmatu_zousyo.txt.
#include "platform/UnicodeString.h"
#include "settings/sx41kkset/TerminalFilesPages.h"

namespace vcl {
// Forward declarations are enough here because the header holds only pointers to these types.
class TObject;
class TTabSheet;
class TLabel;
class TCheckBox;
class TComboBox;
class TControl;
} // namespace vcl
class KksetPageHost;

class TZousyoPage {
public:
    explicit TZousyoPage(KksetPageHost* host);

    void Build(vcl::TTabSheet* sheet);
    void ShowModel();
    void CollectModel();
    int Read();
    int Save();
    void SetStandard();

    // The change handler of the page's twelve controls.
    void CBautokobetuloadClick(vcl::TObject* sender);
    void LsetdefaultZousyoClick(vcl::TObject* sender);

    vcl::TCheckBox* CBautokobetuload = nullptr;
    vcl::TCheckBox* CBndlkensaku = nullptr;
    vcl::TCheckBox* CBschool = nullptr;
    vcl::TCheckBox* CBsintyaku = nullptr;
    vcl::TCheckBox* CBkobetukanch = nullptr;
    vcl::TCheckBox* CBkobetuhokan = nullptr;
    vcl::TCheckBox* CBhurigana = nullptr;
    vcl::TCheckBox* CBbunE = nullptr;
    vcl::TCheckBox* CBbunC = nullptr;
    vcl::TCheckBox* CBbunK = nullptr; // "Ｋ→K+分類": hidden, stored nowhere
    vcl::TComboBox* CBwebdatahani = nullptr;
    vcl::TComboBox* CBtosyoauto = nullptr;
    vcl::TCheckBox* CBchuwagaki = nullptr;
    vcl::TLabel* LsetdefaultZousyo = nullptr;

    // Matches the screen only right after ShowModel or CollectModel; later edits live in the
    // controls alone.
    sx::CatalogTerminalPage model;

private:
    bool Filling() const;
    void BindHint(vcl::TControl* control);

    // Used without a null check, so it must be valid for the page's whole life.
    KksetPageHost* m_host;
    // True only while ShowModel runs.
    bool m_filling = false;
};
