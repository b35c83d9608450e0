// Runs the shell tests inside a QApplication with animations finishing at once, a private
// preference folder, and alerts and usage events kept in memory.
#include "platform/system/PreferenceStore.h"
#include "platform/ui/Animation.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("TARVO_CONFIG_HOME", config.path().toUtf8());
    tarvo::PreferenceStore::resetSharedForTesting();
    QApplication app(argc, argv);
    tarvo::Animation::setDurationScale(0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
