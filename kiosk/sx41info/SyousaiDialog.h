#pragma once
// The detail dialog of one book: its basic and detailed record, the other
// schools' holdings tab, the copy's own data for staff, and its loan state.
// Its edit button shows with the administrator controls.
#include "kiosk/WindowStates.h"
#include "vcl/Forms.h"

namespace vcl {
class TLabel;
class TEdit;
class TMemo;
class TButton;
class TBitBtn;
class TComboBox;
class TImage;
class TPageControl;
class TTabSheet;
class TPanel;
class TStringGrid;
class TResizeKit;
} // namespace vcl

class TSyousaiDialog : public vcl::TForm {
public:
    enum Origin { FromSearchPage, FromHitList };

    explicit TSyousaiDialog(vcl::TComponent* owner);
    ~TSyousaiDialog() override;

    vcl::TLabel* Ltitle = nullptr;
    vcl::TLabel* Lkey = nullptr;
    vcl::TLabel* Lkeyword = nullptr;
    vcl::TLabel* Ltbangou = nullptr;
    vcl::TLabel* Lznum = nullptr;
    vcl::TBitBtn* BBclose = nullptr;
    vcl::TImage* Image1 = nullptr;
    vcl::TPageControl* PCbase = nullptr;
    vcl::TTabSheet* TSkihon = nullptr;
    vcl::TTabSheet* TSsyousai = nullptr;
    vcl::TTabSheet* TSweb = nullptr;
    vcl::TTabSheet* TSkobetu = nullptr;
    // Basic record.
    vcl::TEdit *EbookN = nullptr, *EbookY = nullptr, *EsrN = nullptr, *EsrY = nullptr;
    vcl::TEdit *EwriterN = nullptr, *EwriterY = nullptr, *EpubN = nullptr, *EpubY = nullptr;
    vcl::TEdit *Ebunrui = nullptr, *Eteika = nullptr, *Epage = nullptr, *Esize = nullptr, *Ehanb = nullptr;
    vcl::TEdit *Eisbn = nullptr, *Ezenkoku = nullptr, *EsyosiID = nullptr;
    vcl::TComboBox *CBbetu = nullptr, *CBtana = nullptr, *CBkinka = nullptr;
    vcl::TLabel* Lkasidasi = nullptr;
    vcl::TButton* Bhenkou = nullptr;
    // Detailed record.
    vcl::TEdit *Ebook2N = nullptr, *Ebook2Y = nullptr, *Ewriter2N = nullptr, *Ewriter2Y = nullptr;
    vcl::TEdit *Egensyo = nullptr, *EkenmeiN = nullptr, *EkenmeiY = nullptr;
    vcl::TMemo *Mnaiyou = nullptr, *Msyuuroku = nullptr, *Mtyosya = nullptr, *Mtyuuki = nullptr;
    // Other schools' holdings.
    vcl::TPanel* Pweb = nullptr;
    vcl::TComboBox* CBtiiki = nullptr;
    vcl::TStringGrid* SGdata = nullptr;
    vcl::TPanel* Pirai = nullptr;
    vcl::TLabel *Lkariukekan = nullptr, *Lsiryou = nullptr, *Ltouroku = nullptr, *Lzenkoku = nullptr;
    vcl::TMemo* Mirai = nullptr;
    vcl::TButton *Birai = nullptr, *Bcan = nullptr, *Bkihonset = nullptr;
    // The copy's own data.
    vcl::TComboBox *CBmise = nullptr, *CBsyubetu = nullptr, *CBhimoku = nullptr, *CBsiryou = nullptr;
    vcl::TComboBox *CBkyouka = nullptr, *CBhukuref = nullptr, *CBhukuhon = nullptr, *CBweb = nullptr;
    vcl::TEdit *Ekprice = nullptr, *Eszei = nullptr, *Ezprice = nullptr, *Egenbo = nullptr, *Ewari = nullptr;
    vcl::TEdit *Ebunrui2 = nullptr, *Etosyo = nullptr, *Eukey = nullptr;
    vcl::TResizeKit* ResizeKit1 = nullptr;

    // Fills the dialog from the book's records and shows it modally. False
    // when the full record cannot be read (from the hit list it says so).
    bool ShowBookDetails(int n, UnicodeStringView searchKey, Origin origin);

    void FormCreate(vcl::TObject* sender);
    void FormActivate(vcl::TObject* sender);
    void FormCloseQuery(vcl::TObject* sender, bool& canClose);
    void FormGesture(vcl::TObject* sender, const vcl::TGestureEventInfo& info, bool& handled);
    void PCbaseChange(vcl::TObject* sender);
    void BhenkouClick(vcl::TObject* sender);
    void BiraiClick(vcl::TObject* sender);
    void BcanClick(vcl::TObject* sender);
    void ResizeKit1ExitResize(vcl::TObject* sender, double x, double y);

private:
    void BuildBasicTab();
    void BuildDetailTab();
    void BuildWebTab();
    void BuildCopyTab();
    void ClearFields();
    bool Junior() const;
    int m_minWidth = 0, m_minHeight = 0;
    bool m_fromSearchPage = false;
    bool m_activated = false;
    sx::kiosk::Placement m_own;
};

inline constexpr const char16_t* kRecordUnreadable = u"指定の書誌エントリーから書誌データをリードできませんでした！";

// The program's instance, as the forms reach each other.
extern TSyousaiDialog* SyousaiDialog;
