#include "outside/standin/SettingsStandIn.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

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

namespace {

// Tests that start a stand-in read what it was given from $SHELVIX_CHILD_OUT:
// the argument words, one a line, written whole under another name first.
void NoteArguments(int argc, char** argv)
{
    const char* out = std::getenv("SHELVIX_CHILD_OUT");
    if (out == nullptr || *out == '\0')
        return;
    const std::string temp = std::string(out) + ".part";
    if (FILE* file = std::fopen(temp.c_str(), "wb")) {
        for (int i = 1; i < argc; ++i)
            std::fprintf(file, "%s\n", argv[i]);
        if (std::fclose(file) == 0)
            std::rename(temp.c_str(), out);
    }
}

} // namespace

int RunMenuStandIn(int argc, char** argv, int menu, const char* program)
{
    NoteArguments(argc, argv);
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
