// The phone layout in a desktop window: at every size from the smallest up, the content keeps a
// readable width in the middle, the menu lies beside the module where there is room for both (and
// over it where there is not), and what the user saves is said with its folder and a way to open it.
#include "MenuScreensFixture.h"
#include "camera/ARViewController.h"
#include "platform/system/ApplicationLinks.h"
#include "platform/ui/Button.h"
#include "platform/ui/Toast.h"
#include "tests/services/ServicesTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QLabel>
#include <QUrl>

namespace tarvo {
namespace {

using Menu = NavigationMenuTableViewController;
using DesktopWindow = test::MenuScreens;

QRect placeInWindow(QWidget* w) { return {w->mapTo(w->window(), QPoint(0, 0)), w->size()}; }

TEST_F(DesktopWindow, TheContentKeepsAReadableWidthAndTheMenuLiesBesideItWhereThereIsRoom) {
    ViewController* front = openRow(Menu::RowARView);
    auto* camera = qobject_cast<ARViewController*>(front) ? qobject_cast<ARViewController*>(front)
                                                          : front->findChild<ARViewController*>();
    ASSERT_NE(camera, nullptr);
    for (const QSize size : {QSize(320, 568), QSize(390, 844), QSize(700, 600), QSize(1280, 1024), QSize(1920, 1080)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        window_->resize(size);
        UiHarness::settle();
        const QRect content = placeInWindow(window_->contentArea());
        EXPECT_EQ(content.width(), std::min(size.width(), PhoneWindow::kMaximumContentWidth));
        EXPECT_NEAR(content.center().x(), QRect(QPoint(), size).center().x(), 1);
        // no control of the module reaches past the content
        for (Button* b : camera->findChildren<Button*>()) {
            if (b->isVisible()) {
                EXPECT_TRUE(content.contains(placeInWindow(b))) << b->objectName().toStdString();
            }
        }

        reveal_->setRearOpen(true, false);
        UiHarness::settle();
        const QRect menu = placeInWindow(reveal_->rearViewController());
        const QRect frontRect = placeInWindow(front);
        EXPECT_EQ(menu.left(), content.left());
        EXPECT_EQ(frontRect.left(), menu.right() + 1); // the module starts where the menu ends
        if (content.width() >= RevealViewController::kRearWidth + RevealViewController::kBesideFrontMinimumWidth) {
            // beside: the module narrows and stays whole and usable
            EXPECT_EQ(frontRect.right(), content.right());
            EXPECT_GE(frontRect.width(), RevealViewController::kBesideFrontMinimumWidth);
            EXPECT_FALSE(reveal_->findChild<QWidget*>(QStringLiteral("RevealFrontCatcher"))->isVisible());
        } else {
            // the phone's way: the module slides aside, a tap on what shows of it closes the menu
            EXPECT_EQ(frontRect.width(), content.width());
            EXPECT_TRUE(reveal_->findChild<QWidget*>(QStringLiteral("RevealFrontCatcher"))->isVisible());
        }
        if (size == QSize(1280, 1024))
            UiHarness::grab(window_.get(), UiHarness::grabDirectory() + QStringLiteral("/desktop-camera-menu-1280.png"),
                            1.0);
        reveal_->setRearOpen(false, false);
        UiHarness::settle();
        EXPECT_EQ(placeInWindow(front), content);
    }
}

// Keeps the addresses handed to the desktop.
struct KeptLinks : LinkOpener {
    void openURL(const std::string& url, std::function<void(bool)> completion) override {
        urls.push_back(url);
        if (completion)
            completion(true);
    }
    std::vector<std::string> urls;
};

TEST_F(DesktopWindow, AScreenshotIsSaidWithItsFolderLongEnoughToReadAndTheFolderOpens) {
    tarvo::testing::TempDir pictures;
    qputenv("TARVO_PICTURES_DIR", QByteArray::fromStdString(pictures.path().string()));
    auto links = std::make_shared<KeptLinks>();
    ApplicationLinks::setOpener(links);
    openRow(Menu::RowARView);
    ASSERT_TRUE(UiHarness::pressKeys(window_.get(), QStringLiteral("Ctrl+Shift+S")));
    ASSERT_TRUE(UiHarness::waitUntil([&] { return Toast::current(window_.get()) != nullptr; }));
    Toast* notice = Toast::current(window_.get());
    EXPECT_EQ(notice->label()->text(),
              QStringLiteral("Screenshot saved in %1").arg(Toast::folderText(pictures.path())));
    EXPECT_GE(Toast::kSeconds, 5.0); // long enough to read
    UiHarness::waitUntil([] { return false; }, 1500);
    ASSERT_EQ(Toast::current(window_.get()), notice); // still there after the phone's flash has gone
    ASSERT_TRUE(UiHarness::pressKeys(window_.get(), QStringLiteral("Tab>toastAction Return")));
    EXPECT_EQ(links->urls,
              std::vector<std::string>{
                  QUrl::fromLocalFile(QString::fromStdString(pictures.path().string())).toString().toStdString()});
    ApplicationLinks::setOpener(nullptr);
    qunsetenv("TARVO_PICTURES_DIR");
}

// Counts the window's close requests and, while `keepOpen`, refuses them as a window that asked
// first and was told to stay.
struct CloseRequests : QObject {
    int count = 0;
    bool keepOpen = true;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Close)
            return false;
        ++count;
        if (keepOpen)
            event->ignore();
        return keepOpen;
    }
};

TEST_F(DesktopWindow, CtrlQAsksTheWindowToCloseFromEveryScreenAsTheWindowManagersCloseDoes) {
    CloseRequests requests;
    window_->installEventFilter(&requests);
    int expected = 0;
    const auto quitKeys = [&](const std::string& where) {
        SCOPED_TRACE(where);
        ASSERT_TRUE(UiHarness::pressKeys(window_.get(), QStringLiteral("Ctrl+Q")));
        EXPECT_EQ(requests.count, ++expected);
        EXPECT_TRUE(window_->isVisible());
    };
    for (int row = Menu::RowARView; row <= Menu::RowSettings; ++row) {
        openRow(row);
        QWidget* focused = QApplication::focusWidget();
        if (focused) // from the screen's own focused control, a text field's too
            QTest::keyClick(focused, Qt::Key_Q, Qt::ControlModifier);
        else
            QTest::keyClick(window_.get(), Qt::Key_Q, Qt::ControlModifier);
        EXPECT_EQ(requests.count, ++expected) << "row " << row;
        quitKeys("row " + std::to_string(row));
        while (ViewController* presented = reveal_->frontViewController()->presentedViewController()) {
            presented->dismissViewControllerAnimated(false);
            UiHarness::settle();
        }
    }
    reveal_->setRearOpen(true, false);
    UiHarness::settle();
    quitKeys("the menu open");
    reveal_->setRearOpen(false, false);
    UiHarness::settle();
    Walkthrough::start(new CustomWalkthroughView); // under the tutorial only its own keys work, and this one
    UiHarness::settle();
    quitKeys("the tutorial running");
    Walkthrough::finish();
    UiHarness::settle();

    // The window that lets itself close closes: the program ends as with the window manager's close.
    requests.keepOpen = false;
    ASSERT_TRUE(UiHarness::pressKeys(window_.get(), QStringLiteral("Ctrl+Q")));
    EXPECT_EQ(requests.count, expected + 1);
    EXPECT_FALSE(window_->isVisible());
    window_->removeEventFilter(&requests);
}

TEST(ToastText, FoldersAreNamedFromHome) {
    const std::filesystem::path home = QDir::homePath().toStdString();
    EXPECT_EQ(Toast::folderText(home / "Pictures"), QStringLiteral("~/Pictures"));
    EXPECT_EQ(Toast::folderText(home), QStringLiteral("~"));
    EXPECT_EQ(Toast::folderText("/srv/pictures/"), QStringLiteral("/srv/pictures"));
}

} // namespace
} // namespace tarvo
