#pragma once
// Processes and the desktop in place of the Windows calls.
#include <string>
#include <string_view>
#include <vector>
#include "platform/UnicodeString.h"

namespace plat {

// This user's own runtime folder: $XDG_RUNTIME_DIR, else /tmp/shelvix-<uid>
// (made when missing, refused when another user planted it or a link stands
// there); empty when none can be had. Gone at a reboot.
std::string UserRuntimeFolder();
// Where that folder is without $XDG_RUNTIME_DIR: /tmp/shelvix-<uid> (not made here).
std::string UserTmpRuntimeFolder();
// Named mutex as an advisory flock on a file named after it in the user's
// runtime folder, held for the life of the process.
enum class InstanceState { Acquired, AlreadyRunning, Unavailable };
InstanceState AcquireSingleInstance(UnicodeStringView name);
void ReleaseSingleInstance();
// Whether a process of this user holds the named mutex now (another
// program's; a name this process holds itself also answers true).
bool InstanceRunning(UnicodeStringView name);

enum class StartMode { Wait, NoWait, Overlay };
// Where a program is looked for: the folder of the running executable, then
// PATH; or that folder alone, for names that come from a shared file.
enum class ProgramLookup { OwnFolderThenPath, OwnFolderOnly };

// The result of a start that was not made: the name was refused or not found,
// or the spawn or exec failed. No exit code is negative, so it never stands
// for a program that ran.
inline constexpr int kStartFailed = -1;

// A suite program is named by its bare file name: not empty, no folder ("/",
// "\", a drive ":"), no "..", no control character. Anything else is refused
// before any lookup.
bool IsBareProgramName(UnicodeStringView fileName);

// Asked before every start of a program or an opener (StartProgram,
// OpenUrl, OpenDocument, OpenSpreadsheet): true refuses the start, which then
// fails as one that cannot be made, before anything is looked up or recorded.
// The forms layer sets it once at start: a program asked to end by a
// termination signal (a PC shutting down) starts nothing more. nullptr: every
// start is made.
using StartRefusal = bool (*)();
void SetStartRefusal(StartRefusal refused);
// What the refusal says now (false when none is set).
bool StartsRefused();

// Starts a suite program by bare file name (".exe" dropped, any case), looked
// up as `lookup` says. The one argument string is split at blanks. No shell.
// Wait: its exit code (128 + signal when killed); NoWait: 0; Overlay: does
// not return on success. kStartFailed when it cannot be started or is refused.
int StartProgram(UnicodeStringView fileName, UnicodeStringView argument, StartMode mode,
                 ProgramLookup lookup = ProgramLookup::OwnFolderThenPath);
// Where StartProgram would find it (empty when nowhere, or the name is refused).
std::string FindProgram(UnicodeStringView fileName, ProgramLookup lookup = ProgramLookup::OwnFolderThenPath);
std::string ExecutableDir();

// The running system for a version panel: PRETTY_NAME of /etc/os-release (or
// /usr/lib/os-release), else the kernel's name and release ("Linux 6.1.0"),
// else "Linux".
UnicodeString OperatingSystemLabel();
// PRETTY_NAME of an os-release text (quotes and escapes removed); empty when none.
UnicodeString OsReleasePrettyName(std::string_view osRelease);

// xdg-open, started directly. Addresses are limited to http and https.
bool OpenUrl(UnicodeStringView url);
bool OpenDocument(UnicodeStringView systemPath);

// The office program's open of a macro workbook (.ods, .xls, .xlsx, .xlsm,
// any case): LibreOffice's soffice when it is on PATH, else xdg-open, started
// directly with the resolved Linux path as its one argument. False when the
// name is no workbook, the file is not a regular file, or nothing could be started.
bool OpenSpreadsheet(UnicodeStringView systemPath);
// The program OpenSpreadsheet would start; empty when neither is on PATH.
std::string SpreadsheetOpener();

// gethostname; the passwd name of the real user id. Empty when unknown.
UnicodeString ComputerName();
UnicodeString UserName();

// The program's own command line, noted once by the entry (VCL's ParamStr/ParamCount).
void SetCommandLine(int argc, char** argv);
int ParamCount();                  // arguments after the program name
UnicodeString ParamStr(int index); // 0 the program, 1.. the arguments; "" beyond

// Splits an argument string at blanks as the program entry does ("23 0 " -> "23", "0").
std::vector<UnicodeString> SplitArguments(UnicodeStringView argument);

// Test seam: record StartProgram / OpenUrl / OpenDocument / OpenSpreadsheet
// calls instead of acting. `what` is the name, address or path as the caller
// gave it; an open of a workbook adds its resolved path as `argument` and the
// program it would be handed to as `program` (empty when none is on PATH).
// A refused program name or a refused start is not recorded: it never gets
// as far as a start.
struct LaunchRecord {
    std::u16string what;
    std::u16string argument;
    StartMode mode;
    std::string program = {};
    ProgramLookup lookup = ProgramLookup::OwnFolderThenPath;
};
void SetLaunchRecorder(std::vector<LaunchRecord>* sink, int result = 0);

} // namespace plat
