// The capture suite drives the camera view, the recorder and their screens headless.
#include "platform/ui/UiHarness.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    return tarvo::UiHarness::runHeadless(argc, argv, [&] {
        ::testing::InitGoogleTest(&argc, argv);
        return RUN_ALL_TESTS();
    });
}
