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
#include "vcl/Forms.h"

int main(int argc, char** argv)
{
    vcl::TApplication app(argc, argv);
    sx::InstallUiBridge();
    const sx::MenuIdentity identity = sx::kiosk::KioskIdentity();
    app.SetTitle(identity.title);
    return sx::RunProgramEntry(identity, argc, argv, [&] {
        app.CreateForm<TMainForm>();
        if (app.Terminated())
            return 0;
        app.CreateForm<TItiranDialog>();
        app.CreateForm<TSyousaiDialog>();
        app.CreateForm<TEnvDialog>();
        app.CreateForm<TMypageDialog>();
        app.CreateForm<TMyhelpDialog>();
        app.CreateForm<TJpegDialog>();
        return app.Run();
    });
}
