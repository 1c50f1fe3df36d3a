// The start program the desktop shortcut names: it takes no argument and
// hands over to the launch menu sx41kantan in its own folder, started as a
// first start (no argument) in the folder the shortcut gives, from which the
// launcher finds the data drive. Only the program beside it is started, never
// one found on PATH.
// Exit codes: it does not return when the hand-over succeeds; 1 when the
// launch menu could not be started.
#include <cstdio>

#include "outside/standin/SettingsStandIn.h"
#include "platform/Process.h"

int main(int argc, char** argv)
{
    outside::RecordStart(argc, argv, "sx41start");
    plat::SetCommandLine(argc, argv);
    plat::StartProgram(u"sx41kantan", u"", plat::StartMode::Overlay, plat::ProgramLookup::OwnFolderOnly);
    std::fprintf(stderr, "sx41start: sx41kantan could not be started from %s\n", plat::ExecutableDir().c_str());
    return 1;
}
