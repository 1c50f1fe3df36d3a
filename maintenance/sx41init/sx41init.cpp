// sx41init: the initialisation program (menu 38).
#include "KasiDialog.h"
#include "MainForm.h"
#include "SyosiDialog.h"
#include "common/ProgramStart.h"
#include "common/forms/UiBridge.h"
#include "maintenance/InitStartUp.h"
#include "vcl/Forms.h"

int main(int argc, char** argv)
{
    vcl::TApplication app(argc, argv);
    sx::InstallUiBridge();
    const sx::MenuIdentity identity = sx::InitIdentity();
    app.SetTitle(identity.title);
    return sx::RunProgramEntry(identity, argc, argv, [&] {
        app.CreateForm<TMainForm>();
        // A start that ended while the main form was being made returns 0 here, so neither dialog
        // is built and the message loop never runs. Otherwise both dialogs exist before app.Run
        // begins.
        if (MainForm && MainForm->Ended())
            return 0;
        app.CreateForm<TSyosiDialog>();
        app.CreateForm<TKasiDialog>();
        return app.Run();
    });
}
