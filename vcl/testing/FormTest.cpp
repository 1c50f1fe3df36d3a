#include "vcl/testing/FormTest.h"

#include <cstdlib>
#include "vcl/impl/Bridge.h"

namespace vcl::testing {

TApplication& EnsureApplication()
{
    static TApplication* app = [] {
        // Form tests run without a display unless told otherwise.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "vcl-form-test";
        static char* argv[] = {name, nullptr};
        auto* made = new TApplication(argc, argv);
        // Ctrl-C ends a test binary; the tests of the signals turn them on for themselves.
        impl::Access::HandleTerminationSignals(false);
        return made;
    }();
    return *app;
}

TerminationSignalsOn::TerminationSignalsOn()
{
    impl::Access::HandleTerminationSignals(true);
}

TerminationSignalsOn::~TerminationSignalsOn()
{
    ProcessEvents();
    impl::Access::HandleTerminationSignals(false);
}

void FormTest::SetUp()
{
    EnsureApplication();
    impl::Access::ResetApplication();
    script.Reset();
    script.Install();
    // A fixed desktop, so placement rules see the same numbers everywhere.
    impl::Access::SetScreenOverride(1280, 1024);
}

void FormTest::TearDown()
{
    script.ExpectAllUsed();
    for (size_t i = m_formPointers.size(); i-- > 0;) {
        if (m_forms[i].expired())
            continue;
        TForm* form = m_formPointers[i];
        form->DoDestroy();
        delete form;
    }
    m_forms.clear();
    m_formPointers.clear();
    // Forms the code under test created with the application as owner go too,
    // so no window of one test lives on into the next.
    for (int i = Application->ComponentCount(); i-- > 0;) {
        if (auto* form = dynamic_cast<TForm*>(Application->Components(i))) {
            form->DoDestroy();
            delete form;
        }
    }
    ProcessEvents();
    script.Uninstall();
    impl::Access::ResetApplication();
}

} // namespace vcl::testing
