/*
 * Declares a settings page as a set of public control pointers beside a by-value sx::CounterPage
 * model, with private helpers for making and showing lists and option pairs. The control pointers
 * start null, so nothing may dereference one until it has been assigned. Two private flags start
 * false; the reminder flag is raised by ArmClassNameReminder, a separate call from outside the
 * page.
 */
#pragma once
// The page "カウンターの設定": the shared lending rules 1-19 and this PC's
// desk settings, the desk's desktop shortcut and the link to the lending
// settings program.
#include "platform/UnicodeString.h"
#include "settings/sx41kkset/CounterPageStore.h"

namespace vcl {
// Declared by name only, which is enough for pointers. Code that calls a control's methods, or
// converts a TComboBox pointer to a TControl pointer, needs the full vcl/Vcl.h definitions.
class TObject;
class TTabSheet;
class TLabel;
class TCheckBox;
class TComboBox;
class TRadioButton;
class TButton;
class TControl;
class TPanel;
class TGroupBox;
class TWinControl;
} // namespace vcl
class KksetPageHost;

class TCounterPage {
public:
    explicit TCounterPage(KksetPageHost* host);

    void Build(vcl::TTabSheet* sheet);
    void ShowModel();
    void CollectModel();
    int Read();
    int Save();
    void SetStandard();
    // FormActivate arms the class-name reminder (the option set while the
    // window is being filled only arms it).
    void ArmClassNameReminder() { m_classNameArmed = true; }

    // Change handlers: lists, and check boxes with option buttons.
    void CBseitokasimax1Change(vcl::TObject* sender);
    void CBsatdayClick(vcl::TObject* sender);
    void RBclassnameOKClick(vcl::TObject* sender);
    void LsetdefaultCounterClick(vcl::TObject* sender);
    void BmkSCClick(vcl::TObject* sender);
    void LcallCounterenvClick(vcl::TObject* sender);
    void CBseitokasimax1MouseEnter(vcl::TObject* sender);
    void Panel3MouseEnter(vcl::TObject* sender);

    vcl::TPanel* Panel3 = nullptr;
    vcl::TLabel* LexpCounter = nullptr;

    vcl::TComboBox* CBseitokasimax1 = nullptr;
    vcl::TComboBox* CBseitokasimax2 = nullptr;
    vcl::TComboBox* CBsyokukasimax = nullptr;
    vcl::TComboBox* CBgaibukasimax = nullptr;
    vcl::TComboBox* CBseitokikan = nullptr;
    vcl::TComboBox* CBsyokukikan = nullptr;
    vcl::TComboBox* CBgaibukikan = nullptr;
    vcl::TComboBox* CByoyakukikan = nullptr;
    vcl::TComboBox* CBnatu_st = nullptr;
    vcl::TComboBox* CBnatu_ed = nullptr;
    vcl::TComboBox* CBhuyu_st = nullptr;
    vcl::TComboBox* CBhuyu_ed = nullptr;
    vcl::TComboBox* CBharu_st = nullptr;
    vcl::TComboBox* CBharu_ed = nullptr;
    vcl::TComboBox* CBzassikikan = nullptr;
    // VCL option buttons exclude each other within one parent. The five OK/NO pairs on this page
    // therefore need a parent per pair; in a shared one, choosing in one pair would clear the
    // others.
    vcl::TRadioButton* RBzassinewOK = nullptr;
    vcl::TRadioButton* RBzassinewNO = nullptr;
    vcl::TRadioButton* RBmitourokuOK = nullptr;
    vcl::TRadioButton* RBmitourokuNO = nullptr;
    vcl::TComboBox* CBopacmode = nullptr;
    vcl::TCheckBox* CBsatday = nullptr;
    vcl::TRadioButton* RBsougoOK = nullptr;
    vcl::TRadioButton* RBsougoNO = nullptr;
    vcl::TRadioButton* RBizitaiOK = nullptr;
    vcl::TRadioButton* RBizitaiNO = nullptr;
    vcl::TRadioButton* RBclassnameOK = nullptr;
    vcl::TRadioButton* RBclassnameNO = nullptr;

    vcl::TComboBox* CBtimer = nullptr;
    vcl::TPanel* Panel6 = nullptr; // privacy
    vcl::TCheckBox* CBbookH = nullptr;
    vcl::TCheckBox* CBbookP = nullptr;
    vcl::TCheckBox* CBuserH = nullptr;
    vcl::TCheckBox* CBuserP = nullptr;
    vcl::TCheckBox* CBkozinkasi = nullptr;
    vcl::TPanel* Panel7 = nullptr; // item-state checks
    vcl::TCheckBox* CBkintai = nullptr;
    vcl::TCheckBox* CBkyouka = nullptr;
    vcl::TCheckBox* CBheika = nullptr;
    vcl::TCheckBox* CBzyoseki = nullptr;
    vcl::TCheckBox* CBkari = nullptr;
    vcl::TCheckBox* CBmitouroku = nullptr;

    vcl::TButton* BmkSC = nullptr;
    vcl::TLabel* LsetdefaultCounter = nullptr;
    vcl::TLabel* LcallCounterenv = nullptr;

    sx::CounterPage model;

private:
    // The last argument defaults to true, so a list that must not accept typed text has to pass
    // false explicitly.
    vcl::TComboBox* MakeList(vcl::TWinControl* parent, const char16_t* name, const char16_t* caption, int left, int top,
                             const std::vector<UnicodeString>& items, bool editable = true);
    // The two button parameters are references to pointers, so the call can fill members such as
    // RBsougoOK directly. Pass the member itself, not a copy of it.
    void MakePair(vcl::TWinControl* parent, const char16_t* group, const char16_t* caption, int left, int top,
                  vcl::TRadioButton*& ok, const char16_t* okName, const char16_t* okCaption, vcl::TRadioButton*& no,
                  const char16_t* noName, const char16_t* noCaption);
    // Static, so it cannot see m_filling: a caller that wants the click handlers kept quiet has to
    // arrange that before calling.
    static void ShowPair(vcl::TRadioButton* ok, vcl::TRadioButton* no, bool first);
    bool Filling() const;
    void Hinted(vcl::TControl* control);

    // A raw pointer from the constructor. The class declares no destructor, so the page does not
    // delete the host, and the host must outlive it.
    KksetPageHost* m_host;
    bool m_filling = false;
    bool m_classNameArmed = false;
};
