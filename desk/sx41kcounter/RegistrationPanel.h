#pragma once
// The registration panel of a book scanned without a catalogue record: by
// its ISBN with the web look-ups, or by a typed class and title; then the
// book goes back to the page it was scanned on. Built into the desk window
// by its extension seam, with the per-collection defaults dialog.
#include <vector>
#include "catalogue/CollectionDefaults.h"
#include "desk/RegistrationFlow.h"
#include "platform/UnicodeString.h"
#include "vcl/Classes.h"

namespace vcl {
class TButton;
class TComboBox;
class TEdit;
class TLabel;
} // namespace vcl

class TMainForm;
class TKobetuDialog;

class TRegistrationPanel : public vcl::TComponent {
public:
    explicit TRegistrationPanel(TMainForm& form);

    vcl::TLabel* Ltouroku = nullptr;
    vcl::TLabel* Lopcsiryoubar = nullptr;
    vcl::TLabel* Lopac1 = nullptr;
    vcl::TLabel* Lopac2 = nullptr;
    vcl::TEdit* Eisbn = nullptr;
    vcl::TLabel* Lopactouroku = nullptr;
    vcl::TEdit* Ebunrui = nullptr;
    vcl::TEdit* Etitle = nullptr;
    vcl::TLabel* Ltitletouroku = nullptr;
    vcl::TButton* Bsyosican = nullptr;
    vcl::TLabel* Lkobetukan = nullptr;
    vcl::TComboBox* CBmise = nullptr;
    vcl::TEdit* Eukey = nullptr;
    vcl::TButton* Btoday = nullptr;
    vcl::TLabel* LsintyakuOK = nullptr; // on the main window

    // The dialog, made once the desk has read its settings.
    TKobetuDialog* Dialog() const { return m_dialog; }

    // The desk's hook: a book without a record was scanned on `page`.
    void Open(const UnicodeString& accessionText, int page);

    void RegisterBookByIsbn();
    void RegisterBookByTitle();
    void EisbnKeyPress(vcl::TObject* sender, char16_t& key);
    void EbunruiKeyPress(vcl::TObject* sender, char16_t& key);
    void EtitleKeyPress(vcl::TObject* sender, char16_t& key);
    void BsyosicanClick(vcl::TObject* sender);
    void LkobetukanClick(vcl::TObject* sender);

private:
    void Build();
    void MakeDialog();
    void ShowShops();
    void Hide();
    void GiveUp(bool restartTimer);
    void FinishRegistration(int n, UnicodeStringView place, UnicodeStringView searchCode, bool lookupIncomplete);

    TMainForm& m_form;
    TKobetuDialog* m_dialog = nullptr;
    int m_page = 1;
};

// The panel of a desk window (nullptr when it was not built).
TRegistrationPanel* RegistrationPanelOf(TMainForm& form);
