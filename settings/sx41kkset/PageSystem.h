#pragma once
// The page "システム設定": the shared system settings (\SHELVXGYO\SXI\wsysenv41.txt),
// the book and user barcode formats with their test scans, and the web test.
#include <array>
#include "platform/UnicodeString.h"
#include "settings/sx41kkset/SystemPageStore.h"

namespace vcl {
class TObject;
class TTabSheet;
class TLabel;
class TCheckBox;
class TComboBox;
class TEdit;
class TButton;
class TPanel;
class TControl;
} // namespace vcl
class KksetPageHost;

class TSystemPage {
public:
    explicit TSystemPage(KksetPageHost* host);

    void Build(vcl::TTabSheet* sheet);
    void ShowModel();
    void CollectModel();
    int Read();
    int Save();
    void SetStandard();

    void CBmenuninsyouClick(vcl::TObject* sender);
    void CBzousyobarChange(vcl::TObject* sender);
    void CBuserbarChange(vcl::TObject* sender);
    void EtestBKbarKeyPress(vcl::TObject* sender, char16_t& key);
    void EtestIDbarKeyPress(vcl::TObject* sender, char16_t& key);
    void BtestClick(vcl::TObject* sender);
    void LsetdefaultSystemClick(vcl::TObject* sender);
    void LcallSystemClick(vcl::TObject* sender);
    void CBmenuninsyouMouseEnter(vcl::TObject* sender);
    void Panel1MouseEnter(vcl::TObject* sender);

    vcl::TPanel* Panel1 = nullptr;
    vcl::TLabel* LexpSystem = nullptr;
    vcl::TCheckBox* CBmenuninsyou = nullptr;
    vcl::TComboBox* CBzyuuhuku = nullptr;
    vcl::TComboBox* CBhaita = nullptr;
    vcl::TComboBox* CBmatizikan = nullptr;
    vcl::TComboBox* CBzousyobar = nullptr;
    vcl::TEdit* EtestBKbar = nullptr;
    vcl::TComboBox* CBuserbar = nullptr;
    vcl::TEdit* EtestIDbar = nullptr;
    vcl::TComboBox* CBsyozou = nullptr;
    vcl::TComboBox* CBwebcomm = nullptr;
    vcl::TButton* Btest = nullptr;
    vcl::TLabel* Lwebtest = nullptr;
    vcl::TComboBox* CBbar56 = nullptr;
    vcl::TComboBox* CBautomenu = nullptr;
    vcl::TComboBox* CBrefman = nullptr;
    vcl::TLabel* LsetdefaultSystem = nullptr;
    vcl::TLabel* LcallSystem = nullptr;

    // The layout fields: Lbktotal shows the total, the rest are hidden and
    // hold lines 4 and 5 field by field (book 2..9, user 2..17).
    vcl::TLabel* Lbktotal = nullptr;
    vcl::TLabel* Lustotal = nullptr;
    std::array<vcl::TLabel*, 8> bookLayoutLabels{};
    std::array<vcl::TLabel*, 16> userLayoutLabels{};

    sx::SystemPage model;

private:
    void ShowBarcode();
    void Hinted(vcl::TControl* control);

    KksetPageHost* m_host;
};
