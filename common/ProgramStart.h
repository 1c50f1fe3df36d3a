#pragma once
// The skeleton every program shares: entry with its single-instance guard,
// the common start-up and close, and calls of other programs.
#include <functional>
#include "common/MenuIdentity.h"
#include "common/RunningMenuRegister.h"
#include "platform/Process.h"
#include "platform/UnicodeString.h"

namespace sx {

// Program entry. Sets the identity, guards the single instance, then runs
// `body` (create the forms, run the loop). -1 for a refused second start,
// else the body's exit code; an exception that reaches here is shown and the
// program ends with 1. A body that ends without its close, by an exception
// or by quick_exit (the forms layer ends so when the X display has gone),
// takes the menu out of the register when CurrentStart() says it stands
// there, quietly: no box, nothing saved over a register it cannot read.
// However the body ends, the program's end work (EndProcessLockWork) is
// done before this returns.
int RunProgramEntry(const MenuIdentity& identity, int argc, char** argv, const std::function<int()>& body);

struct StartParams {
    UnicodeString param1;   // the first word as given
    int menuArgument = 0;   // its leading integer
    UnicodeString modeWord; // the second word, "" when absent
};
// The command line words, split at blanks ("23 0 " gives "23" and "0").
StartParams ReadStartParams();
StartParams ParseStartParams(UnicodeStringView commandLine);

// The program's start state, noted by the start-up.
struct StartState {
    StartParams params;
    UnicodeString dataRoot;  // the current folder at start
    int terminalResult = 0;  // ReadTerminalEnv: 0, or -1 when the file is missing
    int registerResult = 0;  // RegisterRunningMenu at start
    bool registered = false; // the menu stands in the register: its line was written
};
StartState& CurrentStart();

// Step 3: the first word must be the program's menu number. False: the
// refusal message has been shown and the caller ends at once, before
// anything is registered or logged.
bool CheckMenuArgument(const StartParams& params);

struct StartUpOptions {
    // The start line's detail: "49/kt" (number, slash, mode word) or the number alone.
    bool startDetailWithMode = true;
    // A program's own member of the terminal reader (it sets TerminalEnv() too);
    // unset: the common reader. Negative: the file is missing.
    std::function<int()> readTerminalSettings;
    // A program's own step between the terminal settings and the register.
    std::function<void()> afterTerminalSettings;
    // A missing terminal file ends the start-up (the user register): the 605
    // line carries `terminalMissingDetail` and nothing is registered; the
    // caller sees CurrentStart().terminalResult < 0 and ends.
    bool endWhenTerminalMissing = false;
    UnicodeString terminalMissingDetail;
    // The place numbers of the 605 line of a missing terminal file and of the
    // start line (the settings hub writes its start line at 103).
    UnicodeString terminalMissingPlace = u"101";
    UnicodeString startPlace = u"102";
};
// Steps 5 to 9: data root, log settings, terminal settings (log 605 when
// missing), the lock mode, register, start line. The program reads its own
// settings next.
void CommonStartUp(const StartParams& params, const StartUpOptions& options = {});
// The lock mode and wait of the system settings into Locking(), quietly, so
// that the register at start is locked (and released) as the mode says. A
// file that cannot be had, or has no lock line, leaves Locking() as it is; the
// program's own reading of the system settings reports such a file.
void ReadStartLockMode();
// What this PC's ended programs left, freed before a start's first take (its
// register's): the locks of the terminal's number (TerminalEnv()) that no
// lending program's start must mend after (ReleaseOwnLocks), then their
// register lines (RemoveEndedProgramsLines). Every program's start calls it
// once the lock mode is read; nothing in lock mode 0 or on a write-protected drive.
void FreeEndedProgramsLeftovers();

// The end of a start whose settings file exists but could not be read (its
// file error has been shown, the lost share in its own words): nothing of the
// file is known, so nothing is handed over, made anew or run on defaults. The
// line of the failure (level 9) is written and the register line this start
// wrote is taken out again; the caller ends without its close.
void EndStartUnreadable(UnicodeStringView place, UnicodeStringView code, UnicodeStringView message, int result);

// Removes this menu from the register and writes the end line.
void CommonClose();
// Removes this menu from the register without the end line (hand-overs).
void UnregisterMenu(const RegisterOptions& options = {});

struct CallLog {
    int level = 0;
    UnicodeString place; // empty: no log line
    UnicodeString code = u"004";
    UnicodeString message = u"Shelvixメニューコール";
};
// Starts `programFile` (bare name, ".exe" allowed) with `argument`; logs
// the call with the callee's file name first. The result (exit code, or
// plat::kStartFailed when it cannot be started, a refused name included) is
// kept in LastMenuCallResult(). A name from a shared file is looked up with
// ProgramLookup::OwnFolderOnly. A program asked to end (plat::StartsRefused)
// starts nothing and logs no call: kStartFailed.
int MenuCall(UnicodeStringView programFile, UnicodeStringView argument, plat::StartMode mode, const CallLog& log,
             plat::ProgramLookup lookup = plat::ProgramLookup::OwnFolderThenPath);
int LastMenuCallResult();

} // namespace sx
