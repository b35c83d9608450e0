// The place's name in the first frame: the program starts as a new user's would (its own launch
// sequence and first screen, in a process of its own, in fresh folders, the towns read from the
// build's index), and the header's first paint already names the device's place, not "---".
#include "platform/core/Gazetteer.h"
#include "platform/ui/FirstFrame.h"
#include "platform/ui/PhoneWindow.h"
#include "tests/app/ProgramFolders.h"
#include "tests/app/StartedProgram.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>

namespace tarvo {
namespace {

constexpr const char* kExpectedNameVariable = "TARVO_TEST_FIRST_SCREEN_NAME";

// Keeps the text of the header's city line as it is first painted.
class FirstPaintOfTheCityLine : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!painted && event->type() == QEvent::Paint && watched->objectName() == QLatin1String("cityLabel")) {
            if (const auto* label = qobject_cast<QLabel*>(watched)) {
                text = label->text();
                painted = true;
            }
        }
        return false;
    }
    QString text;
    bool painted = false;
};

// Run in the child process only: the program's start, then the header's first paint.
TEST(FirstScreenNameChild, PaintsTheNameItIsGiven) {
    const char* expected = std::getenv(kExpectedNameVariable);
    if (!expected)
        GTEST_SKIP() << "runs inside FirstScreenName only";
    FirstPaintOfTheCityLine firstPaint;
    QCoreApplication::instance()->installEventFilter(&firstPaint);
    {
        StartedProgram program([](PhoneWindow* window) { FirstFrame::watch(window); }); // as the program does
        EXPECT_TRUE(QTest::qWaitFor([&] { return firstPaint.painted; }, 20000));
        EXPECT_EQ(firstPaint.text.toStdString(), expected);
    }
    QCoreApplication::instance()->removeEventFilter(&firstPaint);
}

TEST(FirstScreenName, TheFirstFrameNamesTheStartPlace) {
    if (Gazetteer::shared().isEmpty())
        GTEST_SKIP() << "no gazetteer data: " << Gazetteer::shared().error();
    const std::pair<const char*, const char*> places[] = {{"Helsinki", "60.1699,24.9384"}, {"Berlin", "52.52,13.405"}};
    for (const auto& [name, coordinate] : places) {
        SCOPED_TRACE(name);
        ProgramFolders start;
        QProcessEnvironment env = start.env;
        env.insert(QStringLiteral("TARVO_SIMULATED_LOCATION"), QString::fromLatin1(coordinate));
        env.insert(QStringLiteral("TARVO_LOCATION_DEVICE"), QStringLiteral("simulated"));
        env.insert(QString::fromLatin1(kExpectedNameVariable), QString::fromUtf8(name));
        expectChildTestPasses(env, "FirstScreenNameChild.PaintsTheNameItIsGiven");
    }
}

} // namespace
} // namespace tarvo
