/*
 * Gives the import program its identity, manual names and folders. Reading the settings ends by
 * putting the import's own lock flags in place.
 */
#include "import/InportStartUp.h"

#include "common/LockFiles.h"
#include "platform/FileIO.h"

namespace sx::inport {

MenuIdentity InportIdentity()
{
    return MakeIdentity(u"sx41inport", kInportBuild, u"2019/09/01", u"インポート");
}

ManualNames InportManual()
{
    return {u"sx41inport.pdf", u"ShelvixV41・インポート.pdf"};
}

int ReadInportSystemEnv()
{
    SystemEnvOptions options;
    options.keys = Keys({3, 7, 9, 10});
    options.digits = SystemEnvOptions::Digits::None;
    const int result = ReadSystemEnv(options);
    // Comes after the read, and also when the read fails, so both flags hold the import's values
    // whatever the read left in Locking().
    UseInportLocking();
    return result;
}

void UseInportLocking()
{
    Locking().logTimeOut = false;
    Locking().showWaitMark = false;
}

void MakeLocalFolders()
{
    for (const char16_t* folder : {u"C:\\SX41LENV", u"C:\\SX41LENV\\SXZ", u"\\SHELVXDAT", u"\\SHELVXDAT\\WZFLAG41",
                                   u"\\SHELVXDAT\\ZBDATA41", u"\\SHELVXDAT\\ZLDATA41", u"\\SHELVXDAT\\Hat",
                                   u"\\SHELVXIDX"})
        plat::ForceDirectories(folder);
}

} // namespace sx::inport
