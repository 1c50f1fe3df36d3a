/*
 * Turns what the lending library's readers return into the values a loan row shows. Each look-up
 * empties its output first and answers with a code, so after a failure code the caller finds
 * blanks and zeros, not the previous row's values. Neither look-up keeps anything between calls.
 */
#include "overdue/LoanLookup.h"

#include "lending/DeskCatalogue.h"
#include "lending/UserLookup.h"

namespace sx::overdue {
namespace {

// No value brings a comma into the list files.
UnicodeString BeforeComma(UnicodeStringView text)
{
    // Without a comma, find gives npos and substr takes the whole text.
    return UnicodeString(text.substr(0, text.find(u',')));
}

} // namespace

int ReadLoanBorrower(int kind, UnicodeStringView userNumber, BorrowerValues& values)
{
    values = {};
    if (kind < 1 || kind > 3)
        return kBorrowerBadKind;
    lending::UserReadOptions options;
    options.minimumLines = 6;
    options.classNamesAlways = true;
    options.classRule = lending::ClassNumberRule::OneWhenNone;
    options.numberMustMatch = false;
    lending::UserLendingValues user;
    switch (lending::ReadUserLendingFile(kind, userNumber, user, options)) {
    case lending::kUserValid:
    case lending::kUserInvalid:
    case lending::kUserNotUpdated: break; // the state does not matter for a book already lent
    case lending::kUserBadKind: return kBorrowerBadKind;
    default: return kBorrowerNotFound;
    }
    values.gradeText = user.gradeText;
    values.gradeNumber = user.gradeNumber;
    values.classText = user.classText;
    values.classNumber = user.classNumber;
    values.seatText = user.seat;
    values.seatNumber = plat::LeadingInt(user.seat);
    values.name = user.name;
    // Grade 3, class 2, seat 15 gives 30215. Class and seat must stay below 100, or they run into
    // the digits of the part before them.
    values.sortKey = values.gradeNumber * 10000 + values.classNumber * 100 + values.seatNumber;
    return kBorrowerRead;
}

int ReadLoanBookData(int n, BookValues& values)
{
    values = {};
    lending::BookItemValues item;
    const int read = lending::ReadShortBookRecord(n, item);
    if (read == -1)
        return kBookNoFile;
    // The title says so and the other fields stay empty, yet the caller still gets the success
    // code and fills its row.
    if (read != 0) {
        // The file is there but its record cannot be had: counted as empty.
        values.title = lending::kNoBibliographicData;
        return kBookRead;
    }
    values.title = BeforeComma(item.title);
    values.classification = BeforeComma(item.classText);
    values.materialKind = item.materialKind;
    for (std::size_t i = 0; i < item.codes.size(); ++i)
        values.codes[i] = BeforeComma(item.codes[i]);
    return kBookRead;
}

} // namespace sx::overdue
