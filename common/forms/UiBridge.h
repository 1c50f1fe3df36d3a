#pragma once

namespace vcl {
class TLabel;
}

namespace sx {

// Routes the common routines' message boxes to the program's dialog service.
void InstallUiBridge();
// Shows the lock routines' waiting mark on `mark` (nullptr: no mark).
void BindLockWaitMark(vcl::TLabel* mark);

} // namespace sx
