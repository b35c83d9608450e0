// The map views suite runs its screens headless, with a preference folder of its own.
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
