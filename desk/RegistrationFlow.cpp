/*
 * Carries a registration from the entered number to the files. BeginRegistration empties the
 * shared values, one of the data steps (SetTypedBook, AcceptBookWithoutData or FinishWebBook)
 * fills them, and WriteRegistration builds the texts and writes them. The steps hand the book's
 * data on through Registration() and WebData(), so their order matters and only one book can be
 * under way at a time.
 */
#include "desk/RegistrationFlow.h"

#include "catalogue/HoldingsStatus.h"
#include "catalogue/RecordFiles.h"
#include "catalogue/RecordTextHelpers.h"
#include "common/DailyLog.h"
#include "common/LockFiles.h"
#include "common/TerminalSettings.h"
#include "common/UiHooks.h"
#include "web/CalilLookup.h"
#include "lending/DeskCatalogue.h"
#include "desk/Registration.h"
#include "desk/RegistrationWriters.h"
#include "web/WebBookData.h"
#include "platform/MessageFlags.h"

using namespace sx::lending;

namespace sx::desk {

int PanelAccessionNumber(UnicodeStringView text)
{
    const int n = plat::LeadingInt(text);
    return IsAccessionNumber(n) ? n : 0;
}

UnicodeString SearchCodeOf(UnicodeStringView entered)
{
    if (plat::StartsWith(entered, u"888"))
        return {};
    return NormalizeIsbn(entered);
}

void BeginRegistration(int n)
{
    ResetRegistration();
    Registration().AccessionText = plat::IntToStr(n);
}

// Stored as typed: commas and blanks are changed only when the record text is built.
void SetTypedBook(UnicodeStringView title, UnicodeStringView classText)
{
    web::WebData().Title = UnicodeString(title);
    web::WebData().ClassNumber = UnicodeString(classText);
}

// Must come after BeginRegistration, which would clear these values. The digit keeps the book out
// of the new arrivals and puts it on the re-registration list.
void AcceptBookWithoutData()
{
    web::WebData().Title = kNoDataTitle;
    Registration().NoDataMark = kNoDataMark;
    Registration().NoDataDigit = 1;
}

bool FinishWebBook(const web::WebLookupResults& results, UnicodeStringView searchCode)
{
    // Judged by the two library look-ups alone; a class found by the holdings service does not
    // make the result complete.
    const bool incomplete = results.ndl != 1 || results.nii != 1;
    if (web::WebData().ClassNumber.empty())
        web::LookupCalilBook(searchCode);
    BuildRecordFromWebData();
    return incomplete;
}

RegistrationRun WriteRegistration(const RegistrationWrite& write, const CollectionDefaultValues& defaults)
{
    RegistrationValues& values = Registration();
    const int n = write.n;
    const int terminal = TerminalEnv().terminalNumber;
    // In any other lock mode run.lock keeps its 1, and nothing is asked or released.
    const bool locking = Locking().mode == 3;
    RegistrationRun run;
    values.ClassCode = 10;
    if (locking) {
        run.lock = LockBookNumber(n, terminal, 1);
        if (run.lock != 1) {
            ShowMessageBox(kBookLockedMessage, u"", plat::MB_OK);
            if (ShowMessageBox(kContinueQuestion, kContinueCaption, plat::MB_YESNO | plat::MB_ICONQUESTION) !=
                plat::IDYES) {
                // Nothing has been written yet. r and h are still 0, so Failed() is false here and
                // the caller has to look at declined as well.
                run.lock = 0;
                run.declined = true;
                return run;
            }
            // The user chose to go on, so the run continues whatever this second call returns; the
            // result only decides whether the lock is released at the end.
            run.lock = LockBookNumber(n, terminal, 2);
        }
    }

    BuildFullRecordText();
    BuildShortRecordText(defaults);
    // Neither record is written when one of them cannot hold its text.
    run.r = RecordTextsFit() ? WriteBookMasterRecord(n) : kRecordNotWritten;
    // The short record is tried only after the full one was written, so r holds the first failure.
    if (run.r == 0)
        run.r = WriteShortBookRecord(n);
    if (run.r < 0) {
        ShowMessageBox(kRecordNotWrittenMessage, u"", plat::MB_OK);
        WriteLogLine(9, write.place, u"911", u"書誌登録記録エラー", plat::IntToStr(n) + u"/" + plat::IntToStr(run.r));
    } else {
        // Taken from the values the two builders have just set; only the class text comes from the
        // panel.
        DeskHoldingsValues holdings;
        holdings.acceptDate = values.AcceptDate;
        holdings.publishYear = values.PublishYear;
        holdings.schoolYear = values.SchoolYear;
        holdings.expenseCode = values.ExpenseCode;
        holdings.materialCode = values.MaterialCode;
        holdings.classCode = values.ClassCode;
        holdings.classText = UnicodeString(write.panelClass);
        holdings.bookSize = web::WebData().BookSize;
        run.h = MakeFolderOf(sx::HoldingsFilePath(RecordFileNumber(n))) ? WriteHoldingsRecord(n, holdings) : -1;
        // The records of n are in their files whatever the holdings write
        // gave, so the base counts them; a later run for n raises it again.
        UpdateCatalogueBase(n);
    }
    // Only a book with data whose records and holdings were all written is announced as new.
    if (write.newArrivals && values.NoDataDigit == 0 && run.r == 0 && run.h == 0)
        AppendNewArrival(n, values.ClassCode, values.SeparateShelfCode, values.MaterialCode, values.PublishYear,
                         values.SchoolYear);
    // Every path past the question comes through here, failed writes included, so a lock that was
    // obtained does not stay behind.
    if (locking && run.lock > 0)
        LockBookNumber(n, terminal, 9);
    // Does not depend on the writes having succeeded. An incomplete look-up alone is enough to
    // list the book.
    if (values.NoDataDigit == 1 || values.ClassCode == 10 || values.CollectionDataIncomplete != 0 ||
        write.lookupIncomplete)
        AppendReRegistration(n, values.ClassCode, values.CollectionDataIncomplete, write.searchCode);
    return run;
}

} // namespace sx::desk
