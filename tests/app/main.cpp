// The composition root's suite: headless, in folders of this run, with a simulated position device.
#include "platform/ui/UiHarness.h"

#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    setenv("TARVO_MODULE_DIR", TARVO_MODULE_BUILD_DIR, 0); // the modules of this build tree
    QTemporaryDir state;
    qputenv("TARVO_STATE_HOME", state.filePath(QStringLiteral("state")).toUtf8());
    qputenv("TARVO_DATA_HOME", state.filePath(QStringLiteral("data")).toUtf8());
    qputenv("TARVO_LOCATION_DEVICE", "simulated");
    return tarvo::UiHarness::runHeadless(argc, argv, [&] {
        ::testing::InitGoogleTest(&argc, argv);
        return RUN_ALL_TESTS();
    });
}
