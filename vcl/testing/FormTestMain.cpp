// The main of every form-test binary: one application object for the whole
// binary, made before any test runs.
#include <cstdlib>
#include <gtest/gtest.h>

#include "vcl/testing/FormTest.h"

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    vcl::testing::EnsureApplication();
    return RUN_ALL_TESTS();
}
