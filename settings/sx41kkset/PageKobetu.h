#pragma once
// The page "個別館情報": the eight shared master lists of \SHELVXGYO\SXI as
// pick lists, each with the entry field that adds to it.
#include <array>
#include "platform/UnicodeString.h"
#include "settings/sx41kkset/MasterListsPage.h"

namespace vcl {
class TObject;
class TTabSheet;
class TLabel;
class TEdit;
class TComboBox;
class TButton;
class TPanel;
class TControl;
} // namespace vcl
class KksetPageHost;

class TKobetuPage {
public:
    explicit TKobetuPage(KksetPageHost* host);

    void Build(vcl::TTabSheet* sheet);
    void ShowModel();
    void CollectModel() {} // the pick lists are shown from the model, never edited in place
    int Read();
    int Save();

    // Enter in any of the eight entry fields.
    void EmiseKeyPress(vcl::TObject* sender, char16_t& key);
    void BdelCLfileClick(vcl::TObject* sender);
    void LcallKankyouClick(vcl::TObject* sender);
    void LcallKobetukanClick(vcl::TObject* sender);
    void EmiseMouseEnter(vcl::TObject* sender);
    void PkobetufileMouseEnter(vcl::TObject* sender);

    vcl::TPanel* Pkobetufile = nullptr;
    vcl::TLabel* LexpKobetu = nullptr;
    vcl::TComboBox* CBmise = nullptr;
    vcl::TComboBox* CBhimoku = nullptr;
    vcl::TComboBox* CBsyubetu = nullptr;
    vcl::TComboBox* CBsiryou = nullptr;
    vcl::TComboBox* CBkyoukaKobetu = nullptr;
    vcl::TComboBox* CBtana = nullptr;
    vcl::TComboBox* CBbetu = nullptr;
    vcl::TComboBox* CBclass = nullptr;
    vcl::TEdit* Emise = nullptr;
    vcl::TEdit* Ehimoku = nullptr;
    vcl::TEdit* Eukeire = nullptr;
    vcl::TEdit* Esiryou = nullptr;
    vcl::TEdit* Ekyouka = nullptr;
    vcl::TEdit* Etana = nullptr;
    vcl::TEdit* Ebetu = nullptr;
    vcl::TEdit* Eclass = nullptr;
    vcl::TButton* BdelCLfile = nullptr;
    vcl::TLabel* LcallKankyou = nullptr;
    vcl::TLabel* LcallKobetukan = nullptr;

    // In the order of sx::MasterListIndex.
    std::array<vcl::TComboBox*, sx::kMasterListCount> pickLists{};
    std::array<vcl::TEdit*, sx::kMasterListCount> entryFields{};

    sx::MasterListsPage model;

private:
    void ShowList(int list);

    KksetPageHost* m_host;
};
