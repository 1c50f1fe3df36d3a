// Stand-in for the class update program (menu 65): no window. The user
// register and the desk take the marker \SHELVXGYO\KASIDASI\update_seito_kumi.txt
// as the sign that the pupils' classes were updated, so the stand-in writes it
// (when missing) and ends. Exit codes: 0 done, 1 the marker could not be
// written, 2 not started as menu 65.
#include <cstdio>

#include "outside/standin/SettingsStandIn.h"
#include "platform/FileIO.h"

int main(int argc, char** argv)
{
    if (const int result = outside::RunMenuStandIn(argc, argv, 65, "sx41upuser"); result != outside::StandInDone)
        return result;
    const char16_t* marker = u"\\SHELVXGYO\\KASIDASI\\update_seito_kumi.txt";
    if (plat::FileExists(marker))
        return 0;
    plat::ForceDirectories(u"\\SHELVXGYO\\KASIDASI");
    if (plat::WriteWholeFile(marker, "1\r\n") != 0) {
        std::fprintf(stderr, "sx41upuser: cannot write the update marker\n");
        return 1;
    }
    return 0;
}
