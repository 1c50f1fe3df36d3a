// sx41kidoutanmatu: the running-menu manager (menu 10), started by the launcher
// with "10" on the main terminal.
#include "MainForm.h"
#include "common/ProgramStart.h"
#include "common/forms/UiBridge.h"
#include "launcher/ManagerStartUp.h"
#include "vcl/Forms.h"

int main(int argc, char** argv)
{
    vcl::TApplication app(argc, argv);
    sx::InstallUiBridge();
    const sx::MenuIdentity identity = sx::launcher::ManagerIdentity();
    app.SetTitle(identity.title);
    return sx::RunProgramEntry(identity, argc, argv, [&] {
        app.CreateForm<TMainForm>();
        if (app.Terminated())
            return 0;
        return app.Run();
    });
}
