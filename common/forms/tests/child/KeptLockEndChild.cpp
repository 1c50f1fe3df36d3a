// Started by ProgramEndTest: a program that ends holding a lock of each kind
// whose delete the share refuses (ENOTCONN), as a window program through its
// close ("window") or as a tool whose main returns ("tool").
#include <cerrno>
#include <cstring>
#include <string>

#include "common/LockFiles.h"
#include "common/ProgramStart.h"
#include "common/forms/UiBridge.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "vcl/Forms.h"
#include "vcl/ExtCtrls.h"

namespace {

constexpr int kTerminal = 3;

// A lending lock, an update lock, the register's lock and (by a second take
// of an own lock under its guard) a guard, each kept: their deletes fail.
int KeepALockOfEachKind()
{
    sx::Locking().mode = 3;
    sx::Locking().wait = 1;
    sx::Locking().showWaitMark = false;
    const UnicodeString update = sx::FileUpdateLockName(u"\\SHELVXGYO\\KASITOUKEI41\\2026\\S\\KASI_toukei.73");
    for (const UnicodeString& name : {UnicodeString(u"BKkasi0"), update, UnicodeString(u"kidoumenu")})
        if (sx::LockSharedFile(name, kTerminal, 1) != 1)
            return 10;
    plat::SimulateDeleteFailure(ENOTCONN);
    // Taken again while held: replaced under its guard, whose delete fails.
    if (sx::LockSharedFile(u"BKkasi0", kTerminal, 1) != 1)
        return 11;
    for (const UnicodeString& name : {UnicodeString(u"BKkasi0"), update, UnicodeString(u"kidoumenu")})
        sx::LockSharedFile(name, kTerminal, 9);
    // The converters of this thread are in use to the end, as in any program.
    return sx::KeptLocks().size() == 3 && !plat::Cp932ToUtf16("x").empty() ? 0 : 12;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "tool") {
        const sx::ProcessEndWork endWork;
        return KeepALockOfEachKind();
    }
    if (mode != "window")
        return 2;
    vcl::TApplication app(argc, argv);
    sx::InstallUiBridge();
    sx::MenuIdentity identity;
    identity.menuNumber = 23;
    identity.mutexName = u"ShelvixKeptLockEndChild";
    identity.title = u"終了の試験";
    return sx::RunProgramEntry(identity, argc, argv, [&] {
        auto* form = new vcl::TForm(&app, u"MainForm");
        int result = 13;
        auto* timer = new vcl::TTimer(form);
        timer->SetInterval(10);
        timer->OnTimer = [&](vcl::TObject*) {
            timer->SetEnabled(false);
            result = KeepALockOfEachKind();
            form->Close();
        };
        app.AddForm(form);
        form->Show();
        timer->SetEnabled(true);
        const int ran = app.Run();
        return ran == 0 ? result : ran;
    });
}
