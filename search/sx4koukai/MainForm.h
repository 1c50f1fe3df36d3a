/*
 * Declares the program's main window, which holds the catalogue, the notices, the library's
 * publish settings and the user's local settings as private members. Other forms read them through
 * the const accessors, and they also reach public controls directly: the notices window copies the
 * caption of Ltitle. Handlers such as FormActivate and BdatakousinClick are public as well, while
 * the panel builders and the search stay private. The global MainForm is how the other windows
 * find this one.
 */
#pragma once
// The published-catalogue search window: new books per class, the keyword
// search, the update of the local copies, the small settings panel and the
// link to the library's notices.
#include <array>
#include "search/PublishedFiles.h"
#include "vcl/Forms.h"

namespace vcl {
class TLabel;
class TButton;
class TBitBtn;
class TEdit;
class TPanel;
class TRadioButton;
class TAdvSmoothPanel;
} // namespace vcl

class TMainForm : public vcl::TForm {
public:
    explicit TMainForm(vcl::TComponent* owner);
    ~TMainForm() override;

    vcl::TLabel* Ltitle = nullptr;
    vcl::TLabel* Ldate = nullptr;
    vcl::TLabel* Lsyspath = nullptr;
    vcl::TAdvSmoothPanel* PBunrui = nullptr;
    // The index picks the class: in the tests button 4 finds the book classed 481 and button 9 the
    // books classed 913.
    std::array<vcl::TButton*, 11> classButtons{}; // BB00 .. BB10
    vcl::TAdvSmoothPanel* Pkensaku = nullptr;
    vcl::TEdit* Ekeyword = nullptr;
    vcl::TButton* Bdatakousin = nullptr;
    vcl::TBitBtn* BBclose = nullptr;
    vcl::TLabel* Lver = nullptr;
    vcl::TLabel* Lhelp = nullptr;
    vcl::TLabel* Lsettei = nullptr;
    vcl::TLabel* Lmsgari = nullptr;

    vcl::TPanel* Psettei = nullptr;
    vcl::TLabel* Lsetexp = nullptr;
    vcl::TLabel* Lchndata = nullptr;
    vcl::TLabel* Lchmsg = nullptr;
    vcl::TLabel* Lnbooknum = nullptr;
    vcl::TLabel* Lkennum = nullptr;
    vcl::TLabel* Lkenmode = nullptr;
    // Shown when the publish settings forbid catalogue updates (row 5 is 0); RBndataNO is then
    // ticked and RBndataOK disabled.
    vcl::TLabel* Lndataoff = nullptr; // "機能無効"
    vcl::TLabel* Lmsgoff = nullptr;
    vcl::TRadioButton *RBndataNO = nullptr, *RBndataOK = nullptr;
    vcl::TRadioButton *RBmsgNO = nullptr, *RBmsgOK = nullptr;
    vcl::TRadioButton *RBnew25 = nullptr, *RBnew50 = nullptr, *RBnew100 = nullptr, *RBnew200 = nullptr;
    vcl::TRadioButton *RBken100 = nullptr, *RBken300 = nullptr, *RBken500 = nullptr, *RBken1000 = nullptr;
    vcl::TRadioButton *RBitti = nullptr, *RBand = nullptr, *RBor = nullptr;
    vcl::TButton* Bsaveset = nullptr;
    vcl::TLabel* Lcloseset = nullptr;

    void FormCreate(vcl::TObject* sender);
    // Runs at every activation, so also when a dialog closes and focus returns; an enabled update
    // check is then repeated.
    void FormActivate(vcl::TObject* sender);
    void EkeywordKeyPress(vcl::TObject* sender, char16_t& key);
    void BB00Click(vcl::TObject* sender);
    void BdatakousinClick(vcl::TObject* sender);
    void LsetteiClick(vcl::TObject* sender);
    void LclosesetClick(vcl::TObject* sender);
    void BsavesetClick(vcl::TObject* sender);
    void LmsgariClick(vcl::TObject* sender);
    void LhelpClick(vcl::TObject* sender);
    void LverClick(vcl::TObject* sender);
    void PsetteiMouseMove(vcl::TObject* sender);

    // These accessors return references into the form, so a caller must not keep one beyond the
    // form's life.
    const sx::search::Notices& NoticesList() const { return m_notices; }
    const sx::search::PublishedCatalogue& Catalogue() const { return m_catalogue; }
    const sx::search::LocalSearchSettings& Local() const { return m_local; }
    const sx::search::PublishInfo& Publish() const { return m_info; }
    int StartArgument() const { return m_startArgument; }
    bool Restarting() const { return m_restarting; }

private:
    void BuildClassPanel();
    void BuildSearchPanel();
    void BuildSettingsPanel();
    void TickLocalSettings();
    sx::search::LocalSearchSettings SettingsFromButtons() const;
    void Restart();
    void RunSearch();

    sx::search::PublishInfo m_info;
    // Follows the radio buttons as soon as they are clicked; Bsaveset is what writes the choice to
    // the file.
    sx::search::LocalSearchSettings m_local;
    // Why the settings file could not be read at the start (0: read or
    // missing): the buttons then show defaults, never to be saved over it.
    int m_localReadError = 0;
    sx::search::PublishedCatalogue m_catalogue;
    sx::search::Notices m_notices;
    int m_startArgument = 0;
    bool m_restarting = false;
};

extern TMainForm* MainForm;
