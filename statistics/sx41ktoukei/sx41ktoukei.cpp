// sx41ktoukei: the lending statistics (menu 32), started with "32".
#include "MainForm.h"
#include "common/ProgramStart.h"
#include "common/forms/UiBridge.h"
#include "statistics/StatisticsStartUp.h"
#include "vcl/Forms.h"

int main(int argc, char** argv)
{
    vcl::TApplication app(argc, argv);
    sx::InstallUiBridge();
    const sx::MenuIdentity identity = sx::statistics::StatisticsIdentity();
    app.SetTitle(identity.title);
    return sx::RunProgramEntry(identity, argc, argv, [&] {
        app.CreateForm<TMainForm>();
        // Creating the form can already end the application, as it does on a start without the
        // menu number. The message loop must not run then, and the program still returns 0.
        if (app.Terminated())
            return 0;
        return app.Run();
    });
}
