// Lays out a demo data tree for trying the suite: the shared folders and the
// settings a new library starts with. An existing file is left as it is.
#include <cstdio>
#include <filesystem>

#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"

namespace {

void WriteIfMissing(const char16_t* path, const char16_t* text)
{
    if (!plat::FileExists(path))
        plat::WriteWholeFile(path, plat::Utf16ToCp932(text));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: sx41demotree DATA-DRIVE-FOLDER\n");
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(argv[1], ec);
    std::filesystem::current_path(argv[1], ec);
    if (ec) {
        std::fprintf(stderr, "sx41demotree: cannot use %s: %s\n", argv[1], ec.message().c_str());
        return 1;
    }
    for (const char16_t* folder : {u"\\SHELVXGYO\\SXI", u"\\SHELVXGYO\\SXLGS41", u"\\SHELVXGYO\\HAITA41",
                                   u"\\SHELVXGYO\\KIDOU41", u"\\SHELVXGYO\\KASIDASI", u"\\SHELVXDAT",
                                   u"\\SX41\\Menu", u"C:\\SX41LENV"})
        plat::ForceDirectories(folder);
    // Record every event of every menu, so the day log shows what the demo did.
    WriteIfMissing(u"\\SHELVXGYO\\SXI\\logenv41.txt",
                   u"0,0,1,0\r\n53,簡単環境設定,11111111,3\r\n49,簡単カウンター,11111111,3\r\n");
    std::printf("demo tree ready in %s\n", std::filesystem::current_path().c_str());
    return 0;
}
