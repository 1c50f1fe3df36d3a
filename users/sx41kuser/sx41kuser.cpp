// sx41kuser: the user register (menu 51), started by the other programs with "51".
#include "HelpDialog.h"
#include "MainForm.h"
#include "common/ProgramStart.h"
#include "common/forms/UiBridge.h"
#include "users/RegisterStartUp.h"
#include "vcl/Forms.h"

// The dialogs of the register's other windows join as their units land.
#if __has_include("FileDialog.h")
#include "FileDialog.h"
// Set only where the header was found, so main() names the dialog's type exactly when it is
// declared.
#define SX41KUSER_HAS_FILE_DIALOG 1
#endif
#if __has_include("KousinDialog.h")
#include "KousinDialog.h"
#define SX41KUSER_HAS_KOUSIN_DIALOG 1
#endif
#if __has_include("ItiranDialog.h")
#include "ItiranDialog.h"
#define SX41KUSER_HAS_ITIRAN_DIALOG 1
#endif

int main(int argc, char** argv)
{
    vcl::TApplication app(argc, argv);
    sx::InstallUiBridge();
    const sx::MenuIdentity identity = sx::users::UserRegisterIdentity();
    app.SetTitle(identity.title);
    return sx::RunProgramEntry(identity, argc, argv, [&] {
        // The main window comes first, and the application can already be terminated once it
        // exists. Then 0 is returned, no dialog is created and app.Run() is not reached.
        app.CreateForm<TMainForm>();
        if (app.Terminated())
            return 0;
#ifdef SX41KUSER_HAS_FILE_DIALOG
        app.CreateForm<TFileDialog>();
#endif
#ifdef SX41KUSER_HAS_KOUSIN_DIALOG
        app.CreateForm<TKousinDialog>();
#endif
#ifdef SX41KUSER_HAS_ITIRAN_DIALOG
        app.CreateForm<TItiranDialog>();
#endif
        // Needs no guard, since its header is included unconditionally; it has to stand before
        // Run(), like the dialogs above.
        app.CreateForm<THelpDialog>();
        return app.Run();
    });
}
