// Lays out a local data tree for the desk's benchmark and soak runs: 100,000
// registered titles and 1,000 users unless told otherwise.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "common/LockFiles.h"
#include "lending/tools/LendingTree.h"
#include "platform/UnicodeString.h"

namespace {

constexpr const char* kUsage = "usage: sx41lendtree [--titles N] [--users N] [--lock-mode M] [--] DATA-DRIVE-FOLDER\n"
                               "Lays out a lending tree in DATA-DRIVE-FOLDER (created when missing): the default\n"
                               "settings of school 123, N titles (100000) and N users (1000). Drive C is\n"
                               "$SHELVIX_DRIVE_C when set, else $XDG_DATA_HOME/shelvix/C.\n";

// Accepts a whole decimal number from low to high. Trailing text as in 12x is refused, and a
// number too large for long is clamped by strtol and then fails the range check. On refusal value
// is untouched.
bool Number(const char* text, int low, int high, int& value)
{
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!end || *end != '\0' || v < low || v > high)
        return false;
    value = static_cast<int>(v);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Declared first, so it is destroyed after the other locals of main on each return below.
    const sx::ProcessEndWork endWork;
    sx::lending::LendingTreeSize size;
    const char* folder = nullptr;
    bool optionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // After "--" an argument starting with a dash is taken as the folder name.
        const bool option = !optionsEnd && !arg.empty() && arg[0] == '-';
        if (option && (arg == "--help" || arg == "-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (option && arg == "--") {
            optionsEnd = true;
            continue;
        }
        // A missing, malformed or out-of-range value makes this test fail, and the option falls
        // through to the usage error with exit code 2. On success the value is skipped as well.
        if (option && i + 1 < argc &&
            ((arg == "--titles" && Number(argv[i + 1], 0, 999999, size.titles)) ||
             (arg == "--users" && Number(argv[i + 1], 0, 9999, size.users)) ||
             (arg == "--lock-mode" && Number(argv[i + 1], 0, 3, size.lockMode)))) {
            ++i;
            continue;
        }
        // Also catches a second folder and an empty argument.
        if (option || folder || arg.empty()) {
            std::fputs(kUsage, stderr);
            return 2;
        }
        folder = argv[i];
    }
    if (!folder) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // This call resets ec, so the test below judges only whether the folder can be entered; a
    // folder that could not be created fails here too. The tree is laid out relative to the
    // current folder, so this must come before MakeLendingTree.
    std::filesystem::current_path(folder, ec);
    if (ec) {
        std::fprintf(stderr, "sx41lendtree: cannot use %s: %s\n", folder, ec.message().c_str());
        return 1;
    }
    if (const int err = sx::lending::MakeLendingTree(size)) {
        std::fprintf(stderr, "sx41lendtree: writing failed: %s\n", std::strerror(err));
        return 1;
    }
    std::printf("lending tree of %d titles and %d users ready in %s\n", size.titles, size.users,
                std::filesystem::current_path().c_str());
    return 0;
}
