// Which addresses the desktop opener hands on: web, mail and software-centre pages only.
#include "platform/ui/DesktopLinkOpener.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <optional>

namespace tarvo {
namespace {

TEST(DesktopLinkOpener, HandsOnlyWebMailAndSoftwareCentreAddressesToTheDesktop) {
    struct Case {
        const char* url;
        bool opens;
    };
    const Case cases[] = {
        {"https://example.org/terms", true},   {"HTTP://example.org", true},
        {"mailto:someone@example.org", true},  {"appstream://tarvo.desktop", true},
        {"app-settings:", false},              {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},        {"", false},
        {"/home/user/run.sh", false},          {"ht tp://bad url", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(DesktopLinkOpener::opensScheme(c.url), c.opens);
    }
}

TEST(DesktopLinkOpener, ARefusedAddressCompletesWithFalse) {
    DesktopLinkOpener opener;
    std::optional<bool> result;
    opener.openURL("file:///etc/passwd", [&](bool opened) { result = opened; });
    QCoreApplication::processEvents();
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(*result);
}

} // namespace
} // namespace tarvo
