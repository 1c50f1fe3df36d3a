#pragma once
// A local data tree the size of a large school library, for the desk's
// benchmark and soak runs: the settings a new library starts with (school
// 123), a catalogue of registered titles (holdings status and short records;
// every tenth title one of a pair of copies) and registered users: pupils of
// three grades in ten classes, staff and general users.
#include <cstdint>
#include "platform/UnicodeString.h"

namespace sx::lending {

struct LendingTreeSize {
    int titles = 100000; // accession numbers 1 to titles
    int users = 1000;    // nine in ten pupils, then staff, then general users
    int lockMode = 0;    // line 3 of the system settings
};

// Pupil i (0-based) of the tree, staff j, general user k: their user numbers.
UnicodeString TreePupilNumber(int i);
UnicodeString TreeStaffNumber(int j);
UnicodeString TreeGeneralNumber(int k);

struct LendingTreeCounts {
    int pupils = 0, staff = 0, general = 0;
};
LendingTreeCounts TreeUserCounts(const LendingTreeSize& size);

// Lays the tree out below the data root of the current folder (drive C as
// the platform places it). Settings files that exist are kept; catalogue and
// user files are written whole. 0, or the errno of the first failed write.
int MakeLendingTree(const LendingTreeSize& size);

// The books the book-loan records of the run show lent to `borrower` now: the
// figure a soak or race run checks each count against. -1 when a record file
// that is there cannot be read (nothing can be told then).
int CountLoansOf(std::uint64_t borrower);

} // namespace sx::lending
