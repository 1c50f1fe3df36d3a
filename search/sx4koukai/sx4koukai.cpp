// sx4koukai: the search of the catalogue the library publishes on the web.
#include "ItiranDialog.h"
#include "MainForm.h"
#include "MsgDialog.h"
#include "SyousaiDialog.h"
#include "common/ProgramStart.h"
#include "common/forms/UiBridge.h"
#include "search/PublishedSearchStart.h"
#include "vcl/Forms.h"

int main(int argc, char** argv)
{
    vcl::TApplication app(argc, argv);
    sx::InstallUiBridge();
    const sx::MenuIdentity identity = sx::search::PublishedSearchIdentity();
    app.SetTitle(identity.title);
    // The forms are created inside the callback, the main one first since VCL takes the first form
    // created as the main form. The dialogs must exist before Run because the main window opens
    // them through their global pointers.
    return sx::RunProgramEntry(identity, argc, argv, [&] {
        app.CreateForm<TMainForm>();
        app.CreateForm<TItiranDialog>();
        app.CreateForm<TSyousaiDialog>();
        app.CreateForm<TMsgDialog>();
        return app.Run();
    });
}
