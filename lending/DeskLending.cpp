/*
 * Holds the one lending state of the run, which is filled with file names at start, supplies the
 * kiosk's variant of the options, and records file errors for the staff's messages.
 */
#include "lending/DeskLending.h"

#include "common/GlobalState.h"
#include "platform/FileIO.h"

namespace sx::lending {

LendingOptions LendingOptions::Kiosk()
{
    LendingOptions o;
    o.loanNotWritten = {u"001", u"905", u"貸出記録:エラー"};
    o.historyA = {u"002", u"908", u"貸出記録A保存失敗"};
    o.historyB = {u"003", u"909", u"貸出記録B保存失敗"};
    o.remainingUnread = o.remainingNotWritten = {u"006", u"813", u"利用者貸出残記録：失敗"};
    o.yearCount = {u"005", u"906", u"利用者貸出累計録：失敗"};
    o.bookCountAbove360 = {u"007", u"723", u"図書貸出回数異常値：BKtoukei[0].kasi_count"};
    o.shortDetails = true;
    o.returnCreatesRemainingCount = false;
    return o;
}

DeskLendingState& DeskLending()
{
    static DeskLendingState state;
    static DeskLendingState& registered = RegisteredGlobal(state);
    return registered;
}

void NoteFileError(int err)
{
    if (err == 0)
        return;
    DeskLendingState& state = DeskLending();
    state.lastFileError = err;
    // A share that did not answer is kept apart as well, so a later ordinary error replaces
    // lastFileError but leaves noAnswer standing.
    if (plat::NoAnswer(err) || err == plat::kErrWriteUnanswered)
        state.noAnswer = err;
}

void PrepareDeskLending()
{
    DeskLending().files = PrepareLendingFolders();
}

} // namespace sx::lending
