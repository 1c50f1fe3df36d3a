// The main form's work on one accession number: taking and locking it,
// loading its record, the registration commands, the reference panel and the
// keyboard flow through the entry fields.
#include "MainForm.h"

#include "catalogue/BarcodeToAccession.h"
#include "catalogue/BibRecordText.h"
#include "catalogue/BookNumberLock.h"
#include "catalogue/HoldingsRecordText.h"
#include "catalogue/HoldingsStatus.h"
#include "catalogue/RecordFiles.h"
#include "catalogue/Registration.h"
#include "cataloguing/FieldEntry.h"
#include "common/DailyLog.h"
#include "common/SchoolSettings.h"
#include "vcl/Vcl.h"

namespace cat = sx::cataloguing;

namespace {

constexpr const char16_t* kOtherTerminal = u"この資料は、他の端末で登録・修正中の可能性があります。\n他の端末を確認して"
                                           u"作業の重複があれば、\n登録（修正）を中止して下さい。";
constexpr const char16_t* kRecheckWords[] = {u"近刊図書", u"書誌なし図書", u"NDL再検索"};

// The null test comes first, so callers can pass the result of a failed FindComponent or
// dynamic_cast straight in. A control on a hidden page or inside a disabled panel counts as out of
// reach even if its own flags are on.
bool Reachable(vcl::TWinControl* control)
{
    return control && control->Showing() && control->EnabledChain();
}

} // namespace

// ---- state of one registration ---------------------------------------------

void TMainForm::ResetRegistrationState()
{
    // EnterAccessionNumber runs this before the barcode is decoded, so a number that is then
    // refused has already cleared the overwrite flag and the recheck marks of the one before.
    Lkaritouroku->SetVisible(false);
    Lkaritouroku->SetHint(u"");
    m_overwrite = false;
    m_recheckMarks = {};
    if (hooks.resetRegistrationState)
        hooks.resetRegistrationState();
}

void TMainForm::ShowFirstPages()
{
    PCbase->SetActivePage(TSbasekihon);
    PCkobetu->SetActivePage(TSkobetukihon);
}

void TMainForm::SetCommandsEnabled(bool on)
{
    for (vcl::TMenuItem* m : {N3, N4, N10, N30, N5})
        m->SetEnabled(on);
    for (vcl::TWinControl* c : std::initializer_list<vcl::TWinControl*>{Bjanenter, Bopaccan, Ejan})
        c->SetEnabled(on);
}

// A null next opens the commands and leaves the focus where it is. EjanExit relies on that,
// because the focus is already on its way to another control when it runs.
void TMainForm::OpenRegistrationCommands(vcl::TWinControl* next)
{
    for (vcl::TMenuItem* m : {N3, N4, N10, N30, N5})
        m->SetEnabled(true);
    Btouroku->SetEnabled(true);
    Bcancel->SetEnabled(true);
    if (next)
        MoveFocus(next);
}

// A negative rate means there is none to show, and the up-down keeps its position. Zero is a valid
// rate and is set.
void TMainForm::SetTaxUpDown(int rate)
{
    if (rate >= 0)
        UDzei->SetPosition(rate);
}

void TMainForm::MoveFocus(vcl::TWinControl* target)
{
    if (Reachable(target))
        target->SetFocus();
}

// m_bookLock keeps the result of the latest lock call, and mode 9 is the release. The call needs
// m_number, so this has to run before the number is cleared. With locking not in force, or with no
// number, there is nothing to release and the value just drops to 0.
void TMainForm::ReleaseBookLock()
{
    if (m_bookLock > 0 && m_number > 0 && sx::BookLocksInForce())
        m_bookLock = sx::LockCatalogueBook(m_number, 9);
    else if (m_bookLock > 0)
        m_bookLock = 0;
}

void TMainForm::GiveUpNumber()
{
    // A number given up is never left locked against the other terminals.
    ReleaseBookLock();
    m_number = 0;
}

void TMainForm::ResetWithdrawalBox(int tag)
{
    // Changing the check fires CBzyosekiClick, which would advance the box to its next state. The
    // flag makes that handler return at once, so the box ends up with exactly the tag and caption
    // set here.
    m_silentCheck = true;
    CBzyoseki->SetChecked(false);
    CBzyoseki->SetTag(tag);
    CBzyoseki->SetCaption(u"除籍資料");
    m_silentCheck = false;
    m_withdrawal = 0;
}

void TMainForm::BackToNumberEntry(bool)
{
    vcl::Screen->SetCursor(vcl::crDefault);
    ShowFirstPages();
    Psyosi->SetEnabled(false);
    Ejan->SetEnabled(false);
    Bjanenter->SetEnabled(false);
    Bopaccan->SetEnabled(false);
    for (vcl::TMenuItem* m : {N3, N4, N10, N30, N5})
        m->SetEnabled(false);
    // The number controls were disabled when the number was accepted. They must be enabled again
    // before the MoveFocus at the end, which does nothing for a disabled control.
    for (vcl::TWinControl* c : std::initializer_list<vcl::TWinControl*>{Bzup, Bzdown, Bznumenter, Eznum})
        c->SetEnabled(true);
    Btouroku->SetEnabled(false);
    Bcancel->SetEnabled(false);
    MoveFocus(Eznum);
}

// ---- accession-number entry ------------------------------------------------

void TMainForm::EznumKeyPress(vcl::TObject*, char16_t& key)
{
    if (key != 13)
        return;
    // Zeroing the key consumes Enter, so the edit does not process it as well.
    key = 0;
    EnterAccessionNumber();
}

void TMainForm::EznumEnter(vcl::TObject*)
{
    // N5Click sets this flag and then sends the focus here. If it were still set, the first number
    // entered after a cancel would be dropped by EnterAccessionNumber.
    m_swallowNext = false;
    // As VCL's AutoSelect: the next scan replaces the number shown.
    Eznum->SelectAll();
}

void TMainForm::BznumenterClick(vcl::TObject*)
{
    EnterAccessionNumber();
}

// Typed, scanned and searched numbers all come through here. The order is decode, school check,
// lock, read, then open the entry fields. m_number is set only after both checks pass, so the
// early returns have no lock to release, while later failures must go through GiveUpNumber.
void TMainForm::EnterAccessionNumber()
{
    if (Eznum->Text().empty()) {
        MoveFocus(Eznum);
        return;
    }
    // The flag is one-shot: it discards a single request and is cleared in doing so, so the next
    // Enter or click works normally.
    if (m_swallowNext) {
        m_swallowNext = false;
        return;
    }
    ResetRegistrationState();
    // Cleared only here, for the next number: a web look-up on a registered item keeps it.
    m_fields.alreadyRegistered = false;
    Psyosi->SetEnabled(true);
    // The tax rate is set here only when automatic loading is off. With loading on but no hook
    // installed, neither branch runs and the up-down keeps its value.
    if (m_autoLoad && hooks.loadCollectionDefaults)
        hooks.loadCollectionDefaults(2);
    else if (!m_autoLoad)
        SetTaxUpDown(hooks.registeredTaxRate ? hooks.registeredTaxRate() : m_settings.registeredTaxRate);
    ShowFirstPages();
    ResetWithdrawalBox(0);

    // The list index is used directly as the reading rule and is compared with kOtherSchoolCheck
    // below, so the order of the items in CBschool must agree with those constants.
    const int rule = CBschool->ItemIndex();
    int school = 0;
    const int n = sx::BarcodeToAccessionNumber(Eznum->Text(), sx::CurrentBarcodeReading(rule), school);
    if (n == 0) {
        vcl::ShowMessage(u"資料バーコードのフォーマットが不正です!");
        Eznum->SetText(u"");
        MoveFocus(Eznum);
        return;
    }
    // The school taken from the barcode matters only under this rule; under the others a differing
    // school number is stored and the work goes on.
    if (rule == sx::kOtherSchoolCheck && school != sx::SchoolEnv().schoolNumber) {
        m_fields.scannedSchoolNumber = 0;
        vcl::ShowMessage(u"他校の資料です！\n他校検査が不要の場合は、\n学校番号検査の設定を変更して下さい。");
        Eznum->SetText(u"");
        MoveFocus(Eznum);
        Psyosi->SetEnabled(false);
        return;
    }
    m_fields.scannedSchoolNumber = school;

    m_number = n;
    Lznum->SetCaption(plat::IntToStr(n));
    Eznum->SetText(sx::AccessionNumberText(n));
    // BzupClick and BzdownClick search onward from this number, so it outlives m_number, which is
    // zeroed when a number is given up.
    m_lastNumber = n;

    // With locking not in force the value stays 1, which the test below reads as lock obtained, so
    // a school without locks never sees the warning.
    m_bookLock = 1;
    if (sx::BookLocksInForce())
        m_bookLock = sx::LockCatalogueBook(n, 1);
    if (m_bookLock != 1) {
        vcl::ShowMessage(kOtherTerminal);
        if (vcl::Application->MessageBox(u"作業を継続しますか?", u"登録（修正）の継続確認",
                                         vcl::MB_YESNO | vcl::MB_ICONQUESTION) != vcl::IDYES) {
            // Both values are cleared by hand and not through GiveUpNumber: the lock was not
            // obtained here, so there is none of this terminal's to release.
            m_bookLock = 0;
            m_number = 0;
            Eznum->SetText(u"");
            Psyosi->SetEnabled(false);
            MoveFocus(Eznum);
            return;
        }
        // The user chose to go on despite the warning, so the lock is requested again in mode 2.
        // The result replaces the refused one and decides whether ReleaseBookLock later makes its
        // release call.
        m_bookLock = sx::LockCatalogueBook(n, 2);
    }

    // The record functions work on m_fields, not on the controls. The screen is copied in first
    // and written back afterwards; without the first copy, the write-back would put stale values
    // over what is shown. The same pairing surrounds the other record calls.
    FieldsFromControls();
    const int status = sx::ReadHoldingsRecord(n, m_fields);
    ControlsFromFields();
    m_withdrawal = m_fields.withdrawalState;
    if (status < 0) {
        SetScreenEditedFlag(false);
        vcl::ShowMessage(u"書誌登録管理ファイルを作成できません！");
        Psyosi->SetEnabled(false);
        GiveUpNumber();
        return;
    }
    // Status 1 means the number already has a record. Other non-negative values skip this block,
    // leaving m_overwrite false, and the entry goes on as a new registration.
    if (status == 1) {
        bool failed = false;
        LoadExistingRecord(failed);
        if (failed) {
            SetScreenEditedFlag(false);
            Psyosi->SetEnabled(false);
            GiveUpNumber();
            return;
        }
        if (CBchuwagaki->Checked())
            vcl::ShowMessage(u"既登録の蔵書です。上書き修正が可能です。");
        m_overwrite = true;
        // A correction is not counted again in the catalogue base.
        m_fields.alreadyRegistered = true;
    }

    // The number cannot be changed while its record is open, since m_number and the lock belong to
    // it. BackToNumberEntry enables these controls again.
    for (vcl::TWinControl* c : std::initializer_list<vcl::TWinControl*>{Bzup, Bzdown, Eznum, Bznumenter})
        c->SetEnabled(false);
    Psyosi->SetEnabled(true);
    // With the look-up panel visible, work starts at Ejan and the registration commands stay
    // closed until that field is handled, when OpenRegistrationCommands opens them. Without it
    // there is no such step, so they open at once.
    if (Popac->Visible()) {
        Bopaccan->SetEnabled(true);
        Ejan->SetEnabled(true);
        Bjanenter->SetEnabled(true);
        MoveFocus(Ejan);
    } else {
        MoveFocus(EbookN);
        for (vcl::TMenuItem* m : {N3, N4, N10, N30, N5})
            m->SetEnabled(true);
        Btouroku->SetEnabled(true);
    }
    // Cancelling is allowed in both cases, so a number can be abandoned before any look-up has
    // been made.
    Bcancel->SetEnabled(true);
    N5->SetEnabled(true);
}

// Both the master record and the short record must be read for a full load. A master result of 0
// is not reported as a failure: the fields go to the screen and the caller continues as for a
// correction. Only a negative master result, or a short record that does not return 1, sets
// failed.
void TMainForm::LoadExistingRecord(bool& failed)
{
    failed = false;
    FieldsFromControls();
    const int full = sx::ReadBookMasterRecord(m_number, m_fields);
    if (full == 1) {
        sx::ShowFullRecord(m_fields);
        // Mark i stands for word i of kRecheckWords, so both arrays must keep the same order and
        // length. A note containing only the second word gives false, true, false.
        for (std::size_t i = 0; i < 3; ++i)
            m_recheckMarks[i] = m_fields.Etokki.find(kRecheckWords[i]) != UnicodeString::npos;
        const bool marked = m_recheckMarks[0] || m_recheckMarks[1] || m_recheckMarks[2];
        // For a marked record the stored ISBN is put into Ejan, so pressing Enter there can start
        // a new look-up without retyping it.
        if (marked && !m_fields.Eisbn.empty())
            m_fields.Ejan = m_fields.Eisbn;
        const int brief = sx::ReadShortBookRecord(m_number, m_fields);
        if (brief == 1) {
            sx::ShowShortRecord(m_fields);
            m_fields.unsavedChanges = true;
        } else {
            failed = true;
        }
        ControlsFromFields();
        // This replaces the value EnterAccessionNumber took from the holdings record. It is read
        // from the box, so it has to follow ControlsFromFields.
        m_withdrawal = CBzyoseki->Tag();
        if (failed)
            vcl::ShowMessage(u"個別館書誌エラー！");
        return;
    }
    if (full < 0) {
        m_fields.Mbsyosi = u"基本書誌エラー！";
        failed = true;
    }
    ControlsFromFields();
}

void TMainForm::BzupClick(vcl::TObject*)
{
    ShowFirstPages();
    // The search starts one past the last number: after 120 it begins at 121. The result is then
    // put in the number field and entered as if typed, so it passes the same checks and locking.
    const int n = sx::FindFreeAccessionNumber(m_lastNumber + 1, 0);
    if (n <= 0) {
        MoveFocus(Eznum);
        return;
    }
    Eznum->SetText(plat::IntToStr(n));
    m_lastNumber = n;
    EnterAccessionNumber();
}

void TMainForm::BzdownClick(vcl::TObject*)
{
    // There is no accession number below 1, so from 1 or less there is nothing to search downward.
    // Otherwise the search starts one below: after 120 it begins at 119.
    if (m_lastNumber <= 1) {
        MoveFocus(Eznum);
        return;
    }
    ShowFirstPages();
    const int n = sx::FindFreeAccessionNumber(m_lastNumber - 1, 1);
    if (n < 1) {
        MoveFocus(Eznum);
        return;
    }
    Eznum->SetText(plat::IntToStr(n));
    m_lastNumber = n;
    EnterAccessionNumber();
}

// ---- the look-up block (its work is the look-up unit's) -------------------

void TMainForm::LookupIsbn(int source)
{
    if (hooks.isbnLookup)
        hooks.isbnLookup(source);
    else
        m_swallowNext = false; // an inert look-up still takes the swallowed request
}

void TMainForm::EjanKeyPress(vcl::TObject*, char16_t& key)
{
    if (key != 13)
        return;
    key = 0;
    LookupIsbn(0);
    // Whatever the look-up's outcome, also after a swallowed request.
    N2->SetEnabled(true);
    // The look-up buttons close before the focus moves on. EjanClick enables Bjanenter again if
    // the user returns to the field for another look-up.
    Bjanenter->SetEnabled(false);
    Bopaccan->SetEnabled(false);
    vcl::Screen->SetCursor(vcl::crDefault);
    OpenRegistrationCommands(EbookN);
}

void TMainForm::BjanenterClick(vcl::TObject*)
{
    LookupIsbn(0);
    Bjanenter->SetEnabled(false);
    Bopaccan->SetEnabled(false);
    MoveFocus(EbookN);
}

void TMainForm::EjanClick(vcl::TObject*)
{
    Bjanenter->SetEnabled(true);
}

void TMainForm::EjanExit(vcl::TObject*)
{
    // A swallowed exit opens nothing, so cancelling from this field does not switch the
    // registration commands back on as the focus leaves.
    if (m_swallowNext) {
        m_swallowNext = false;
        return;
    }
    N2->SetEnabled(true);
    OpenRegistrationCommands(nullptr);
    vcl::Screen->SetCursor(vcl::crDefault);
}

void TMainForm::BopaccanClick(vcl::TObject*)
{
    // An installed hook takes over the whole cancel, including the state of the buttons. The lines
    // below serve only when there is none.
    if (hooks.cancelLookup) {
        hooks.cancelLookup();
        return;
    }
    Bopaccan->SetEnabled(false);
    OpenRegistrationCommands(EbookN);
}

// ---- registration commands -------------------------------------------------

int TMainForm::Register(int mode)
{
    FieldsFromControls();
    // RegisterCatalogueItem works directly on m_fields and may leave it partly changed when it
    // fails. This copy, with the enabled states below, lets the screen be put back as it was
    // before the attempt.
    const sx::CatalogueFields before = m_fields;
    // The restore below goes by position, so a control added here needs its matching index there.
    std::array<bool, 8> enabled{N3->Enabled(), N4->Enabled(),        N10->Enabled(),      N30->Enabled(),
                                N5->Enabled(), Bjanenter->Enabled(), Bopaccan->Enabled(), Ejan->Enabled()};
    const UnicodeString found = hooks.foundIsbn ? hooks.foundIsbn() : UnicodeString();
    const int result = sx::RegisterCatalogueItem(m_number, mode, m_fields, found);
    // A refusal by the user is not treated as an error: nothing is rolled back, and the command
    // handlers return quietly on it without logging.
    if (result < 0 && result != sx::kRegistrationDeclined) {
        // The record stays on the screen, under its lock, for another try.
        m_fields = before;
        // Set after the copy back, which would otherwise overwrite it with the earlier value.
        m_fields.unsavedChanges = true;
        ControlsFromFields();
        N3->SetEnabled(enabled[0]);
        N4->SetEnabled(enabled[1]);
        N10->SetEnabled(enabled[2]);
        N30->SetEnabled(enabled[3]);
        N5->SetEnabled(enabled[4]);
        Bjanenter->SetEnabled(enabled[5]);
        Bopaccan->SetEnabled(enabled[6]);
        Ejan->SetEnabled(enabled[7]);
        vcl::Screen->SetCursor(vcl::crDefault);
        return result;
    }
    ControlsFromFields();
    return result;
}

// The screen is cleared and the number released only after a successful registration. On a refusal
// or an error the handler returns early, with the record still shown and still locked. An error on
// number 1234 with result -2 is logged as "1234,-2".
void TMainForm::N3Click(vcl::TObject*)
{
    const int result = Register(0);
    if (result == sx::kRegistrationDeclined)
        return;
    if (result < 0) {
        sx::WriteLogLine(7, u"119", u"716", u"基本書誌不在", plat::IntToStr(m_number) + u"," + plat::IntToStr(result));
        return;
    }
    ReleaseBookLock();
    FieldsFromControls();
    sx::ClearEntryScreen(2, m_fields);
    ControlsFromFields();
    BackToNumberEntry(true);
}

// Differs from N3Click in the mode passed to Register and in the mode used to clear the screen,
// and it also resets the withdrawal box for the next item.
void TMainForm::N4Click(vcl::TObject*)
{
    const int result = Register(1);
    if (result == sx::kRegistrationDeclined)
        return;
    if (result < 0) {
        sx::WriteLogLine(7, u"120", u"716", u"基本書誌不在", plat::IntToStr(m_number) + u"," + plat::IntToStr(result));
        return;
    }
    ReleaseBookLock();
    FieldsFromControls();
    sx::ClearEntryScreen(0, m_fields);
    ControlsFromFields();
    ResetWithdrawalBox(0);
    BackToNumberEntry(true);
}

void TMainForm::N10Click(vcl::TObject*)
{
    const int result = Register(0);
    if (result == sx::kRegistrationDeclined)
        return;
    if (result < 0) {
        sx::WriteLogLine(7, u"126", u"716", u"基本書誌不在", plat::IntToStr(m_number));
        return;
    }
    ReleaseBookLock();
    vcl::Screen->SetCursor(vcl::crDefault);
    // The data has just been registered, so the edited mark is removed before the form closes.
    SetScreenEditedFlag(false);
    Close();
}

void TMainForm::N5Click(vcl::TObject*)
{
    vcl::Screen->SetCursor(vcl::crDefault);
    // Leaving the current field would run its exit handler, with normalising, readings and price
    // work on data about to be thrown away. The flag makes that handler skip itself once.
    m_swallowNext = true;
    // The question appears only if something was edited. Answering no returns before GiveUpNumber,
    // so the record stays on screen under its lock.
    if (ScreenEditedFlag()) {
        if (vcl::Application->MessageBox(u"現在のデータを登録しません。よろしいか?", u"登録中止の確認",
                                         vcl::MB_YESNO | vcl::MB_ICONQUESTION) != vcl::IDYES)
            return;
        SetScreenEditedFlag(false);
    }
    // The lock goes first, while m_number still holds the number it was taken for.
    GiveUpNumber();
    FieldsFromControls();
    sx::ClearEntryScreen(2, m_fields);
    ControlsFromFields();
    ResetWithdrawalBox(0);
    Psyosi->SetEnabled(false);
    BackToNumberEntry(false);
}

// ---- reference panel --------------------------------------------------------

void TMainForm::N30Click(vcl::TObject*)
{
    Esansyounum->SetText(u"");
    Mbsansyou->SetText(u"");
    // Accepting stays impossible until LookUpReferenceRecord has read a master record for the
    // number entered.
    Boksansyou->SetEnabled(false);
    Psansyou->SetVisible(true);
    Psansyou->BringToFront();
    MoveFocus(Esansyounum);
}

void TMainForm::EsansyounumKeyPress(vcl::TObject*, char16_t& key)
{
    if (key != 13)
        return;
    key = 0;
    LookUpReferenceRecord();
}

void TMainForm::BsanenterClick(vcl::TObject*)
{
    LookUpReferenceRecord();
}

void TMainForm::LookUpReferenceRecord()
{
    int school = 0;
    // Kept as a member because BoksansyouClick uses it to read the chosen record again. It is
    // separate from m_number, so looking at another item does not change which one is being
    // registered.
    m_referenceNumber =
        sx::BarcodeToAccessionNumber(Esansyounum->Text(), sx::CurrentBarcodeReading(CBschool->ItemIndex()), school);
    if (m_referenceNumber > 0)
        Esansyounum->SetText(sx::AccessionNumberText(m_referenceNumber));
    m_lastNumber = m_number;
    sx::HoldingsRecord record;
    // A number that cannot be decoded gives 0 or less and is refused before the holdings are read.
    // Any status but 1 counts as not found.
    if (m_referenceNumber <= 0 || sx::ReadHoldingsStatus(m_referenceNumber, record) != 1) {
        vcl::ShowMessage(u"指定した書誌が見つかりません！");
        return;
    }
    FieldsFromControls();
    const int result = sx::ReadBookMasterRecord(m_referenceNumber, m_fields);
    ControlsFromFields();
    if (result == 1)
        Boksansyou->SetEnabled(true);
}

void TMainForm::BoksansyouClick(vcl::TObject*)
{
    Boksansyou->SetEnabled(false);
    Psansyou->SetVisible(false);
    FieldsFromControls();
    // The form is emptied before the other record is read, so entries from the current item do not
    // remain among the copied ones. m_number and its lock are untouched: the copied data will be
    // registered under the current number.
    sx::ClearEntryScreen(3, m_fields);
    bool both = false;
    if (sx::ReadBookMasterRecord(m_referenceNumber, m_fields) == 1) {
        sx::ShowFullRecord(m_fields);
        if (sx::ReadShortBookRecord(m_referenceNumber, m_fields) == 1) {
            sx::ShowShortRecord(m_fields);
            both = true;
        }
    }
    // The change mark and the log line need both records. With the current number 1500 and
    // reference 1200, the log reads "1500→1200".
    if (both)
        m_fields.unsavedChanges = true;
    ControlsFromFields();
    m_withdrawal = CBzyoseki->Tag();
    if (both)
        sx::WriteLogLine(0, u"123", u"064", u"書誌登録・他書誌参照",
                         plat::IntToStr(m_number) + u"→" + plat::IntToStr(m_referenceNumber));
    Psyosi->SetEnabled(true);
    MoveFocus(EbookN);
}

void TMainForm::BcansansyouClick(vcl::TObject*)
{
    if (m_swallowNext) {
        m_swallowNext = false;
        return;
    }
    Psyosi->SetEnabled(true);
    Psansyou->SetVisible(false);
    MoveFocus(EbookN);
}

void TMainForm::BsanagainClick(vcl::TObject*)
{
    Mbsansyou->SetText(u"");
    Esansyounum->SetText(u"");
    MoveFocus(Esansyounum);
}

// ---- the withdrawn box -------------------------------------------------------

void TMainForm::CBzyosekiClick(vcl::TObject*)
{
    // Setting the check below runs this handler again; that run does nothing.
    if (m_silentCheck || m_inWithdrawalClick)
        return;
    m_inWithdrawalClick = true;
    // The box's state lives in its tag. AdvanceWithdrawalBox works out the next tag, check and
    // caption from it, and all three are written back together, overriding the check the click
    // itself made. m_withdrawal then follows the tag.
    m_fields.CBzyoseki.tag = CBzyoseki->Tag();
    sx::AdvanceWithdrawalBox(m_fields);
    CBzyoseki->SetTag(m_fields.CBzyoseki.tag);
    CBzyoseki->SetChecked(m_fields.CBzyoseki.checked);
    CBzyoseki->SetCaption(m_fields.CBzyoseki.caption);
    m_withdrawal = m_fields.CBzyoseki.tag;
    m_inWithdrawalClick = false;
}

// ---- field entry --------------------------------------------------------------

namespace {

// Decides which fields trigger the reading hooks on entry and exit. The match is on the component
// name, so renaming one of these edits on the form silently drops it from the list.
bool IsNameField(UnicodeStringView name)
{
    for (const char16_t* n :
         {u"EbookN", u"EsrN", u"EwriterN", u"EpubN", u"Ebook2N", u"EkenmeiN", u"Ewriter2N", u"Ewriter3N"})
        if (name == n)
            return true;
    return false;
}

bool IsPriceField(UnicodeStringView name)
{
    return name == u"Eteika" || name == u"Ekprice" || name == u"Ewari" || name == u"Eszei";
}

// The next edit after `from` on its page that the user can reach, wrapping round.
vcl::TWinControl* NextReachable(vcl::TControl* from)
{
    vcl::TWinControl* page = from->Parent();
    if (!page)
        return nullptr;
    const int count = page->ControlCount();
    int at = -1;
    for (int i = 0; i < count; ++i)
        if (page->Controls(i) == from)
            at = i;
    // Starts after the field and wraps, without coming back to the field itself. With 5 controls
    // and the field at index 3, it tries 4, 0, 1, 2. Labels and other non-edits fail the cast and
    // are passed over.
    for (int step = 1; step < count; ++step) {
        auto* edit = dynamic_cast<vcl::TEdit*>(page->Controls((at + step) % count));
        if (edit && Reachable(edit))
            return edit;
    }
    return nullptr;
}

} // namespace

void TMainForm::FieldKeyPress(vcl::TObject* sender, char16_t& key)
{
    auto* field = dynamic_cast<vcl::TEdit*>(sender);
    if (!field)
        return;
    const UnicodeString name = field->Name();
    // Checked before the Enter test, so for the fields concerned any key press marks the screen as
    // edited, Enter included.
    if (cat::KeySetsEditedFlag(name))
        SetScreenEditedFlag(true);
    if (key != 13)
        return;
    key = 0;
    if (m_swallowNext) {
        m_swallowNext = false;
        return;
    }
    // A reading holding two authors is divided before the focus moves, so the second part is
    // already in Ewriter2Y when the user gets there. Nothing is written unless a split took place.
    if (name == u"EwriterY") {
        UnicodeString reading = EwriterY->Text(), second = Ewriter2Y->Text();
        if (cat::SplitAtSeparator(reading, second, cat::kSplitBar)) {
            EwriterY->SetText(reading);
            Ewriter2Y->SetText(second);
        }
    }
    const UnicodeString targetName = cat::EnterTarget(name);
    // A field with no target keeps the focus, although its Enter has already been consumed.
    if (targetName.empty())
        return;
    auto* target = dynamic_cast<vcl::TWinControl*>(FindComponent(targetName));
    // The planned target may be hidden or disabled, so the next usable edit on the same page
    // stands in. If there is none, MoveFocus receives null and the focus stays.
    if (!Reachable(target))
        target = NextReachable(field);
    MoveFocus(target);
}

void TMainForm::FieldKeyDown(vcl::TObject* sender, unsigned short& key, vcl::TShiftState)
{
    if (key != vcl::VK_UP && key != vcl::VK_DOWN)
        return;
    auto* field = dynamic_cast<vcl::TEdit*>(sender);
    if (!field)
        return;
    const UnicodeString targetName = cat::ArrowTarget(field->Name(), key == vcl::VK_UP);
    if (targetName.empty())
        return;
    auto* target = dynamic_cast<vcl::TWinControl*>(FindComponent(targetName));
    // Unlike Enter, an arrow has no substitute target. The key is consumed only when the focus
    // really moves; otherwise the edit handles it as usual.
    if (Reachable(target)) {
        key = 0;
        target->SetFocus();
    }
}

void TMainForm::FieldEnter(vcl::TObject* sender)
{
    auto* field = dynamic_cast<vcl::TEdit*>(sender);
    if (field && hooks.readingEnter && IsNameField(field->Name()))
        hooks.readingEnter(field);
}

void TMainForm::FieldExit(vcl::TObject* sender)
{
    auto* field = dynamic_cast<vcl::TEdit*>(sender);
    if (!field)
        return;
    if (m_swallowNext) {
        m_swallowNext = false;
        return;
    }
    const UnicodeString name = field->Name();
    // The hooks run before the texts are collected for ApplyNameExitRule below, so the rule sees
    // any reading they have just filled in.
    if (IsNameField(name) && hooks.readingFill)
        hooks.readingFill(field);
    if ((name == u"EbookY" || name == u"EwriterY") && hooks.bookSymbol)
        hooks.bookSymbol(field);

    // Size, pages and year have their own normalising and return here, so the name rules are not
    // applied to them. Class and price fields likewise end with their hook, or do nothing without
    // one.
    if (name == u"Esize") {
        SetEditTextIfChanged(Esize, cat::NormalizeSize(Esize->Text()));
        return;
    }
    if (name == u"Epage") {
        SetEditTextIfChanged(Epage, cat::NormalizePages(Epage->Text()));
        return;
    }
    if (name == u"EpubY") {
        SetEditTextIfChanged(EpubY, cat::NormalizePublicationYear(EpubY->Text()));
        return;
    }
    if (name == u"Ebunrui" || name == u"Ebunrui2") {
        if (hooks.classExit)
            hooks.classExit(field);
        return;
    }
    if (IsPriceField(name)) {
        if (hooks.priceExit)
            hooks.priceExit(field);
        return;
    }

    // The texts are matched to the members by position, so this list must follow the order in
    // which NameFields declares them.
    cat::NameFields f{EbookN->Text(),    Ebook2N->Text(),   EbookY->Text(),   Ebook2Y->Text(),
                      EwriterN->Text(),  Ewriter2N->Text(), EwriterY->Text(), Ewriter2Y->Text(),
                      Ewriter3N->Text(), Ewriter3Y->Text(), EpubN->Text(),    EpubYomi->Text()};
    if (!cat::ApplyNameExitRule(name, f))
        return;
    // The rule works on copies and may change fields other than the one being left, so all twelve
    // are offered for writing back. If it reports no change, the controls are not touched.
    const std::pair<vcl::TEdit*, const UnicodeString*> back[] = {
        {EbookN, &f.EbookN},       {Ebook2N, &f.Ebook2N},     {EbookY, &f.EbookY},     {Ebook2Y, &f.Ebook2Y},
        {EwriterN, &f.EwriterN},   {Ewriter2N, &f.Ewriter2N}, {EwriterY, &f.EwriterY}, {Ewriter2Y, &f.Ewriter2Y},
        {Ewriter3N, &f.Ewriter3N}, {Ewriter3Y, &f.Ewriter3Y}, {EpubN, &f.EpubN},       {EpubYomi, &f.EpubYomi}};
    for (const auto& [edit, text] : back)
        SetEditTextIfChanged(edit, *text);
}

// Equal text is not written again, so leaving a field that is already in its normal form causes no
// update of the control.
void TMainForm::SetEditTextIfChanged(vcl::TEdit* edit, const UnicodeString& text)
{
    if (edit->Text() != text)
        edit->SetText(text);
}
