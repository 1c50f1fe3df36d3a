// sx41kcounter: the circulation desk (menu 49), started as "sx41kcounter 49".
#include "MainForm.h"
#include "common/ProgramStart.h"
#include "common/forms/UiBridge.h"
#include "desk/CounterStartUp.h"
#include "vcl/Forms.h"

// Makes the application object and the bridge first, then gives the shared entry routine a
// callback that creates the desk window and runs the message loop, unless creating it already
// ended the program.
int main(int argc, char** argv)
{
    vcl::TApplication app(argc, argv);
    sx::InstallUiBridge();
    const sx::MenuIdentity identity = sx::desk::CounterIdentity();
    app.SetTitle(identity.title);
    return sx::RunProgramEntry(identity, argc, argv, [&] {
        app.CreateForm<TMainForm>();
        if (app.Terminated())
            return app.ExitCode();
        return app.Run();
    });
}
