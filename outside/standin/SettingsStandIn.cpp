#include "outside/standin/SettingsStandIn.h"

#include <cerrno>
#include <cstdio>

#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"
#include "platform/Process.h"

namespace outside {

int CreateIfMissing(UnicodeStringView path, const std::vector<UnicodeString>& lines)
{
    // Only a name that does not exist is missing; one that cannot be read is
    // an error, and left as it is.
    std::string present;
    if (const int err = plat::ReadWholeFile(path, present, plat::kSettingsFileBound); err != ENOENT)
        return err;
    plat::ForceDirectories(plat::ExtractFilePath(path));
    UnicodeString text;
    for (const UnicodeString& line : lines)
        text += line + u"\r\n";
    const int err = plat::CreateExclusive(path, plat::Utf16ToCp932(text));
    return err == EEXIST ? 0 : err;
}

int RunMenuStandIn(int argc, char** argv, int menu, const char* program)
{
    plat::SetCommandLine(argc, argv);
    if (plat::ParamCount() < 1 || plat::LeadingInt(plat::ParamStr(1)) != menu) {
        std::fprintf(stderr, "%s: start it as menu %d\n", program, menu);
        return StandInNotItsMenu;
    }
    return StandInDone;
}

int RunSettingsStandIn(int argc, char** argv, int menu, const char* program, UnicodeStringView path,
                       const std::vector<UnicodeString>& lines)
{
    if (const int result = RunMenuStandIn(argc, argv, menu, program); result != StandInDone)
        return result;
    if (const int err = CreateIfMissing(path, lines); err != 0) {
        std::fprintf(stderr, "%s: %s could not be written (errno %d)\n", program, plat::ToUtf8(path).c_str(), err);
        return StandInFileError;
    }
    return StandInDone;
}

} // namespace outside
