// sx41inport: the catalogue import (menu 45), started by the other programs with "45".
#include "DataDialog.h"
#include "MainForm.h"
#include "common/ProgramStart.h"
#include "common/forms/UiBridge.h"
#include "import/InportStartUp.h"
#include "vcl/Forms.h"

// Starts the import as one program run: installs the UI bridge, sets the title, and inside
// RunProgramEntry creates the main form, then, unless that ended the application, the data dialog,
// and enters the message loop.
int main(int argc, char** argv)
{
    vcl::TApplication app(argc, argv);
    sx::InstallUiBridge();
    const sx::MenuIdentity identity = sx::inport::InportIdentity();
    app.SetTitle(identity.title);
    return sx::RunProgramEntry(identity, argc, argv, [&] {
        app.CreateForm<TMainForm>();
        if (app.Terminated())
            return 0;
        app.CreateForm<TDataDialog>();
        return app.Run();
    });
}
