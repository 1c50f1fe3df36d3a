// sx41kset: the settings hub (menu 17).
#include "MainForm.h"
#include "common/ProgramStart.h"
#include "common/forms/UiBridge.h"
#include "settings-programs/sx41kset/KsetCommon.h"
#include "vcl/Forms.h"

// The bridge and title are set before the entry runs. The form is created inside the callback, and
// the entry's result becomes the exit code.
int main(int argc, char** argv)
{
    vcl::TApplication app(argc, argv);
    sx::InstallUiBridge();
    const sx::MenuIdentity identity = sx::KsetIdentity();
    app.SetTitle(identity.title);
    return sx::RunProgramEntry(identity, argc, argv, [&] {
        app.CreateForm<TMainForm>();
        return app.Run();
    });
}
