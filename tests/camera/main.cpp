// The camera suite runs widgets and painters headless, so it needs an application object.
#include "platform/ui/Animation.h"
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Headless unless a display platform was asked for (test discovery runs the binary too).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Preferences go to a folder of this run, never to the user's own.
    QTemporaryDir config;
    qputenv("TARVO_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    tarvo::Animation::setDurationScale(0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
