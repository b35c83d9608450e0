// Which addresses the desktop opener hands on (web, mail and software-centre pages only), and that
// it says whether a handler really took one: it runs a stand-in xdg-open and reads its exit status.
#include "platform/ui/DesktopLinkOpener.h"
#include "tests/support/FakeXdgOpen.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryFile>
#include <cstdio>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

namespace tarvo {
namespace {

TEST(DesktopLinkOpener, HandsOnlyWebMailAndSoftwareCentreAddressesToTheDesktop) {
    struct Case {
        const char* url;
        bool opens;
    };
    const Case cases[] = {
        {"https://example.org/terms", true},
        {"HTTP://example.org", true},
        {"mailto:someone@example.org", true},
        {"appstream://tarvo.desktop", true},
        {"app-settings:", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"", false},
        {"/home/user/run.sh", false},
        {"ht tp://bad url", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(DesktopLinkOpener::opensScheme(c.url), c.opens);
    }
}

std::optional<bool> openAndWait(const std::string& url) {
    DesktopLinkOpener opener;
    std::optional<bool> result;
    opener.openURL(url, [&](bool opened) { result = opened; });
    QElapsedTimer clock;
    clock.start();
    while (!result && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return result;
}

// Everything written to the process's standard error while it lives.
class CapturedStandardError {
public:
    CapturedStandardError() {
        file_.open();
        std::fflush(stderr);
        saved_ = ::dup(2);
        ::dup2(file_.handle(), 2);
    }
    QString text() {
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        file_.seek(0);
        return QString::fromUtf8(file_.readAll());
    }

private:
    QTemporaryFile file_;
    int saved_ = -1;
};

TEST(DesktopLinkOpener, SaysOpenedOnlyWhenXdgOpenSucceededAndHandsTheAddressOnExactly) {
    struct Case {
        const char* name;
        int exitCode; // of the stand-in; -1: none on PATH
        bool opened;
    };
    const Case cases[] = {
        {"a handler took it", 0, true},
        {"no handler for it", 3, false},
        {"the handler failed", 4, false},
        {"no xdg-open", -1, false},
    };
    // The software centre's id keeps its capitals: an address normalised on the way would not match.
    const std::string url = "appstream://org.tarvo.Tarvo";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::FakeXdgOpen xdgOpen(c.exitCode);
        EXPECT_EQ(openAndWait(url), std::optional<bool>(c.opened));
        if (c.exitCode >= 0) {
            EXPECT_EQ(xdgOpen.asked().toStdString(), url);
        }
    }
}

// A hand-off still hanging when the patience runs out is "not confirmed": a page counts as opened
// (a browser kept in the foreground), but a caller that asks for the result is not told it opened.
TEST(DesktopLinkOpener, AHungHandOffIsNotConfirmed) {
    DesktopLinkOpener::setHandOffPatience(500);
    test::FakeXdgOpen xdgOpen(0, 5);
    DesktopLinkOpener opener;
    std::optional<LinkOpenResult> result;
    std::optional<bool> opened;
    opener.openURLReportingResult("mailto:team@site.test?body=x", [&](LinkOpenResult r) { result = r; });
    opener.openURL("https://site.test/", [&](bool o) { opened = o; });
    QElapsedTimer clock;
    clock.start();
    while ((!result || !opened) && clock.elapsed() < 4000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    DesktopLinkOpener::setHandOffPatience(DesktopLinkOpener::kHandOffPatienceMs);
    EXPECT_EQ(result, std::optional<LinkOpenResult>(LinkOpenResult::NotConfirmed));
    EXPECT_EQ(opened, std::optional<bool>(true));
}

TEST(DesktopLinkOpener, KeepsWhatAnAddressCarriesOutOfTheLog) {
    test::FakeXdgOpen xdgOpen(3); // fails, and repeats the address on its standard error
    CapturedStandardError log;
    EXPECT_EQ(openAndWait("mailto:team@site.test?subject=Secret%20plan&body=my%20private%20words"),
              std::optional<bool>(false));
    EXPECT_EQ(openAndWait("file:///home/me/private-words.txt"), std::optional<bool>(false));
    const QString written = log.text();
    EXPECT_FALSE(written.contains(QStringLiteral("private"))) << written.toStdString();
    EXPECT_FALSE(written.contains(QStringLiteral("team@site.test"))) << written.toStdString();
    EXPECT_TRUE(written.contains(QStringLiteral("a file: address"))) << written.toStdString();
}

} // namespace
} // namespace tarvo
