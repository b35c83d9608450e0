/*
 * Checks that the analytics sink writes each accepted event as one JSON object per line, stamped
 * in UTC with milliseconds, and refuses events once disabled. It also checks that the log file is
 * readable only by its owner, and where the shared sink and the default path put the log under the
 * state environment variables.
 */
#include "platform/system/AnalyticsSink.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>
#include <sstream>
#include <sys/stat.h>

using namespace tarvo;
using tarvo::test::TempFolder;

TEST(AnalyticsSink, AppendsOneValidJsonLinePerEvent) {
    TempFolder dir;
    AnalyticsSink sink(dir / "state" / "analytics.log");
    // Instant(0.25) is a quarter second past the epoch, so this line's time must read
    // 1970-01-01T00:00:00.250Z.
    ASSERT_TRUE(sink.logEvent("User_searched_for_location", {}, Instant(0.25)));
    // The newline inside the event name must not split the line, and the invalid byte 0xFF must
    // read back as U+FFFD, the replacement character.
    ASSERT_TRUE(sink.logEvent("Tab \"x\"\n", {{"Screen_name", "AR_view"}, {"note", "é\x01\xff"}}, Instant(1.7e9)));
    sink.setEnabled(false);
    EXPECT_FALSE(sink.logEvent("dropped"));

    std::istringstream lines(TempFolder::read(sink.logPath()));
    std::vector<QJsonObject> events;
    for (std::string line; std::getline(lines, line);) {
        QJsonParseError error;
        auto doc = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << line;
        events.push_back(doc.object());
    }
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["time"].toString(), "1970-01-01T00:00:00.250Z");
    EXPECT_EQ(events[0]["event"].toString(), "User_searched_for_location");
    EXPECT_TRUE(events[0]["parameters"].toObject().isEmpty());
    EXPECT_EQ(events[1]["event"].toString(), "Tab \"x\"\n");
    EXPECT_EQ(events[1]["parameters"].toObject()["Screen_name"].toString(), "AR_view");
    EXPECT_EQ(events[1]["parameters"].toObject()["note"].toString(), QString::fromUtf8("é\x01\xEF\xBF\xBD"));

    struct stat st {};
    ASSERT_EQ(::stat(sink.logPath().c_str(), &st), 0);
    // 0600 means read and write for the owner and nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(AnalyticsSink, SharedSinkFollowsTheStateFolder) {
    TempFolder dir;
    ::setenv("TARVO_STATE_HOME", dir.path().c_str(), 1);
    // Resetting makes shared() build anew under the new TARVO_STATE_HOME; the reset at the end
    // keeps the temporary folder out of later tests.
    AnalyticsSink::resetSharedForTesting();
    EXPECT_EQ(AnalyticsSink::shared().logPath(), dir / "analytics.log");
    ::unsetenv("TARVO_STATE_HOME");
    ::setenv("XDG_STATE_HOME", "/state-test", 1);
    EXPECT_EQ(AnalyticsSink::defaultLogPath(), std::filesystem::path("/state-test/tarvo/analytics.log"));
    ::unsetenv("XDG_STATE_HOME");
    AnalyticsSink::resetSharedForTesting();
}
