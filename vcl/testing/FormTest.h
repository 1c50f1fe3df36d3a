#pragma once
// The fixture of form tests: one application for the whole test binary
// (offscreen unless QT_QPA_PLATFORM says otherwise), a fixed 1280 x 1024
// screen, a fresh dialog script per test, every form the test left with the
// application (or made with Make) destroyed at the end, and every queued
// answer checked for use.
#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include "vcl/testing/DialogScript.h"
#include "vcl/testing/Driver.h"

namespace vcl::testing {

// Creates the process's TApplication on first use (never destroyed).
TApplication& EnsureApplication();

// The program's answer to the termination signals (SIGTERM, SIGHUP, SIGINT)
// for the life of the guard: a test binary otherwise keeps the defaults, so
// that Ctrl-C ends it. A signal raised meanwhile is taken up by the next
// ProcessEvents, and at the latest by the guard's end.
class TerminationSignalsOn {
public:
    TerminationSignalsOn();
    ~TerminationSignalsOn();
    TerminationSignalsOn(const TerminationSignalsOn&) = delete;
    TerminationSignalsOn& operator=(const TerminationSignalsOn&) = delete;
};

class FormTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Constructs the form with the application as owner and runs its
    // OnCreate, as Application->CreateForm does; the first form made in a
    // test is the main form. The fixture destroys it after the test.
    template <class F, class... Args>
    F& Make(Args&&... args)
    {
        auto* form = new F(vcl::Application, std::forward<Args>(args)...);
        m_forms.push_back(form->AliveToken());
        m_formPointers.push_back(form);
        vcl::Application->AddForm(form);
        return *form;
    }

    DialogScript script;

private:
    std::vector<std::weak_ptr<void>> m_forms;
    std::vector<TForm*> m_formPointers;
};

} // namespace vcl::testing
