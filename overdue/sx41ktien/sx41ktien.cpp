// sx41ktien: the lending status (menu 52), started by the launcher with "52"
// and by the desk with "52 0 ".
#include "MainForm.h"
#include "common/ProgramStart.h"
#include "common/forms/UiBridge.h"
#include "overdue/StatusStartUp.h"
#include "vcl/Forms.h"

int main(int argc, char** argv)
{
    vcl::TApplication app(argc, argv);
    sx::InstallUiBridge();
    const sx::MenuIdentity identity = sx::overdue::LendingStatusIdentity();
    app.SetTitle(identity.title);
    return sx::RunProgramEntry(identity, argc, argv, [&] {
        app.CreateForm<TMainForm>();
        if (app.Terminated())
            return 0;
        return app.Run();
    });
}
