// sx41kasienv: the lending-rules editor (menu 58).
#include "MainForm.h"
#include "common/ProgramStart.h"
#include "common/forms/UiBridge.h"
#include "settings-programs/sx41kasienv/KasienvCommon.h"
#include "vcl/Forms.h"

int main(int argc, char** argv)
{
    vcl::TApplication app(argc, argv);
    sx::InstallUiBridge();
    const sx::MenuIdentity identity = sx::KasienvIdentity();
    app.SetTitle(identity.title);
    // The lambda captures by reference, which holds because app and identity live in main until
    // RunProgramEntry returns, and that call's result becomes the exit code.
    return sx::RunProgramEntry(identity, argc, argv, [&] {
        app.CreateForm<TMainForm>();
        return app.Run();
    });
}
