// The capture suite drives the camera view, the recorder and their screens headless.
#include "platform/ui/UiHarness.h"

#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    setenv("TARVO_MODULE_DIR", TARVO_MODULE_BUILD_DIR, 0); // the modules of this build tree
    return tarvo::UiHarness::runHeadless(argc, argv, [&] {
        ::testing::InitGoogleTest(&argc, argv);
        return RUN_ALL_TESTS();
    });
}
