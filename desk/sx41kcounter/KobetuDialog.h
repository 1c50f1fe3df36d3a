#pragma once
// The per-collection defaults of the books the desk registers on the spot:
// shop, prices, kinds, shelf and so on, stored in and loaded from the
// numbered default sets, and the run-time new-arrivals switch.
#include <functional>
#include <memory>
#include <vector>
#include "catalogue/CollectionDefaults.h"
#include "platform/UnicodeString.h"
#include "vcl/Forms.h"

namespace vcl {
class TButton;
class TComboBox;
class TEdit;
class TImage;
class TLabel;
class TRadioButton;
class TUpDown;
struct TGestureEventInfo;
} // namespace vcl

namespace sx {
class WindowPlacement;
struct ScreenLimits;
} // namespace sx

inline constexpr const char16_t* kKobetuPlacementFile = u"sxz_counter_3";

// A re-read master list replaces the entries; the list's current text stays.
void FillItems(vcl::TComboBox* list, const std::vector<UnicodeString>& entries);

class TKobetuDialog : public vcl::TForm {
public:
    // What the dialog shares with the registration panel.
    struct Host {
        // The desk's shop list (DeskShopList) was read again after the shop editor.
        std::function<void()> shopsReread;
        // The shop text and the acceptance date text, shown on the panel.
        std::function<void(UnicodeStringView shop, UnicodeStringView date)> copyToPanel;
        // The main window's status label of the new-arrivals switch.
        std::function<void(UnicodeStringView caption)> newArrivalsShown;
    };

    TKobetuDialog(vcl::TComponent* owner, Host host, const sx::ScreenLimits& screen);
    ~TKobetuDialog() override;

    vcl::TLabel* Lheading = nullptr;
    vcl::TLabel* Lexplain = nullptr;
    vcl::TEdit* Ewari = nullptr;
    vcl::TUpDown* UDwari = nullptr;
    vcl::TEdit* Eszei = nullptr;
    vcl::TUpDown* UDzei = nullptr;
    vcl::TEdit* Eukey = nullptr;
    vcl::TButton* Btoday = nullptr;
    vcl::TEdit* Etuika = nullptr;
    vcl::TComboBox* CBwsiki = nullptr;
    vcl::TComboBox* CBzsiki = nullptr;
    vcl::TComboBox* CBmise = nullptr;
    vcl::TComboBox* CBhimoku = nullptr;
    vcl::TComboBox* CBsyubetu = nullptr;
    vcl::TComboBox* CBsiryou = nullptr;
    vcl::TComboBox* CBtana = nullptr;
    vcl::TComboBox* CBkyouka = nullptr;
    vcl::TComboBox* CBbetu = nullptr;
    vcl::TComboBox* CBkinka = nullptr;
    vcl::TComboBox* CBsyozou = nullptr;
    vcl::TButton* Bmise = nullptr;
    vcl::TButton* Bsyubetu = nullptr;
    vcl::TButton* Bhimoku = nullptr;
    vcl::TButton* Bbetu = nullptr;
    vcl::TButton* Btana = nullptr;
    vcl::TButton* Bkyouka = nullptr;
    vcl::TButton* Bsiryou = nullptr;
    vcl::TRadioButton* RBkobetu1 = nullptr;
    vcl::TRadioButton* RBkobetu2 = nullptr;
    vcl::TRadioButton* RBkobetu3 = nullptr;
    vcl::TButton* Bload = nullptr;
    vcl::TButton* Bsave = nullptr;
    vcl::TButton* Bcls = nullptr;
    vcl::TLabel* Lnbooknote = nullptr;
    vcl::TComboBox* CBnbook = nullptr;
    vcl::TButton* Bclose = nullptr;
    vcl::TImage* IMGresize = nullptr;

    // 0, or -1 when the set's file is missing (nothing changes then).
    int ReadCollectionDefaults(int n);
    // The fifteen values the registration writes.
    sx::CollectionDefaultValues Values() const;
    bool NewArrivalsOn() const { return m_newArrivals; }
    sx::WindowPlacement& Placement() { return *m_placement; }

    void FormCreate(vcl::TObject* sender);
    void FormActivate(vcl::TObject* sender);
    void FormClose(vcl::TObject* sender, vcl::TCloseAction& action);
    void BloadClick(vcl::TObject* sender);
    void BsaveClick(vcl::TObject* sender);
    void BclsClick(vcl::TObject* sender);
    void BtodayClick(vcl::TObject* sender);
    void BcloseClick(vcl::TObject* sender);
    void CBmiseClick(vcl::TObject* sender);
    void CBnbookChange(vcl::TObject* sender);
    void EwariExit(vcl::TObject* sender);
    void EszeiExit(vcl::TObject* sender);
    void FormGesture(vcl::TObject* sender, const vcl::TGestureEventInfo& info, bool& handled);

private:
    void Build();
    void BindHandlers();
    void CopyShops();
    void ReadLists();
    void CopyToPanel();
    void CallShopEditor();
    void CallListEditor(UnicodeStringView argument, sx::DeskMasterList list, vcl::TComboBox* combo);
    int ChosenSet() const;

    Host m_host;
    std::unique_ptr<sx::WindowPlacement> m_placement;
    bool m_newArrivals = false;
    bool m_saveAtExit = false;
};
