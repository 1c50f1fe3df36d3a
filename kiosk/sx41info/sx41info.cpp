// sx41info: the pupils' information kiosk (menu 43; junior mode "j", administrator mode "9").
#include "EnvDialog.h"
#include "ItiranDialog.h"
#include "JpegDialog.h"
#include "MainForm.h"
#include "MyhelpDialog.h"
#include "MypageDialog.h"
#include "SyousaiDialog.h"
#include "common/ProgramStart.h"
#include "common/forms/UiBridge.h"
#include "kiosk/KioskReaders.h"
#include "platform/Process.h"
#include "vcl/Forms.h"

int main(int argc, char** argv)
{
    vcl::TApplication app(argc, argv);
    sx::InstallUiBridge();
    // The run mode decides the menu number of the log and the register.
    plat::SetCommandLine(argc, argv);
    const sx::MenuIdentity identity = sx::kiosk::KioskIdentity(sx::kiosk::RunModeOf(sx::ReadStartParams().modeWord));
    app.SetTitle(identity.title);
    return sx::RunProgramEntry(identity, argc, argv, [&] {
        app.CreateForm<TMainForm>();
        if (app.Terminated())
            return 0;
        app.CreateForm<TItiranDialog>();
        app.CreateForm<TSyousaiDialog>();
        app.CreateForm<TEnvDialog>();
        // In administrator mode the settings dialog was the whole run.
        if (app.Terminated())
            return app.ExitCode();
        app.CreateForm<TMypageDialog>();
        app.CreateForm<TMyhelpDialog>();
        app.CreateForm<TJpegDialog>();
        return app.Run();
    });
}
