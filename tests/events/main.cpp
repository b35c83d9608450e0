// The events suite runs its screens headless, with a preference folder of its own.
#include "platform/ui/UiHarness.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    return tarvo::UiHarness::runHeadless(argc, argv, [&] {
        ::testing::InitGoogleTest(&argc, argv);
        return RUN_ALL_TESTS();
    });
}
