// sx41logeturan: the log viewer (menu 42), started with "42".
#include "MainForm.h"
#include "MenuDialog.h"
#include "common/ProgramStart.h"
#include "common/forms/UiBridge.h"
#include "maintenance/LogViewStartUp.h"
#include "vcl/Forms.h"

int main(int argc, char** argv)
{
    vcl::TApplication app(argc, argv);
    sx::InstallUiBridge();
    const sx::MenuIdentity identity = sx::maintenance::LogViewIdentity();
    app.SetTitle(identity.title);
    return sx::RunProgramEntry(identity, argc, argv, [&] {
        app.CreateForm<TMainForm>();
        // The main form terminates the application when it refuses the start, for example on
        // another menu number, so this check must come before the dialog is created and the
        // message loop runs.
        if (app.Terminated())
            return 0;
        app.CreateForm<TMenuDialog>();
        return app.Run();
    });
}
