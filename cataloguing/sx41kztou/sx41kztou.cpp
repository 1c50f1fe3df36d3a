// sx41kztou: the cataloguing program (menu 48).
#include "LookupUnits.h"
#include "MainForm.h"
#include "cataloguing/KztouSettings.h"
#include "common/ProgramStart.h"
#include "common/forms/UiBridge.h"
#include "vcl/Forms.h"

int main(int argc, char** argv)
{
    vcl::TApplication app(argc, argv);
    sx::InstallUiBridge();
    const sx::MenuIdentity identity = sx::cataloguing::KztouIdentity();
    app.SetTitle(identity.title);
    return sx::RunProgramEntry(identity, argc, argv, [&] {
        // The look-up units fill the window's hooks before its OnCreate runs.
        auto* form = new TMainForm(&app);
        InstallKztouUnits(*form);
        app.AddForm(form);
        if (app.Terminated()) {
            // A refused start or an accepted update: nothing more runs.
            return 0;
        }
        return app.Run();
    });
}
