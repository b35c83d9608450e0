// The global alert presenter: plain-text strings, keys, handlers and the queue.
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/UiHarness.h"

#include <QLabel>
#include <gtest/gtest.h>

using namespace tarvo;

namespace {

struct AlertFixture : ::testing::Test {
    std::unique_ptr<PhoneWindow> window;
    void SetUp() override {
        AlertPresenterWindow::install();
        window = UiHarness::showInWindow(new ViewController);
    }
    void TearDown() override {
        while (AlertController* a = AlertPresenterWindow::visibleAlert()) a->chooseAction(0);
        window.reset();
        AlertPresenter::setShared(nullptr);
        UiHarness::settle();
    }
};

} // namespace

TEST_F(AlertFixture, UserStringsAreShownAsPlainText) {
    const std::string name = "<b>Home</b> & <i>garden</i>";
    Alert alert;
    alert.title = name;
    alert.message = "Delete \"" + name + "\"?<br>";
    alert.addAction("Keep & close", AlertActionStyle::Cancel);
    AlertPresenter::shared().present(alert);

    AlertController* shown = AlertPresenterWindow::visibleAlert();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->window(), window.get());
    for (QLabel* label : {shown->titleLabel(), shown->messageLabel()}) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    }
    EXPECT_EQ(shown->titleLabel()->text().toStdString(), name);
    EXPECT_EQ(shown->messageLabel()->text().toStdString(), *alert.message);
    // The raw markup needs more room than its rendering would: the label really lays out the tags.
    EXPECT_GT(shown->titleLabel()->sizeHint().width(),
              QFontMetrics(shown->titleLabel()->font()).horizontalAdvance("Home & garden"));
    ASSERT_EQ(shown->actionButtons().size(), 1);
    EXPECT_EQ(shown->actionButtons()[0]->currentTitle(), "Keep & close");
    EXPECT_TRUE(shown->actionButtons()[0]->shortcut().isEmpty()); // no mnemonic taken from "&"
}

TEST_F(AlertFixture, EscapeCancelsReturnChoosesThePreferredActionAndAlertsQueue) {
    std::vector<std::string> ran;
    Alert first;
    first.message = "You can only add notes to a saved location.";
    first.addAction("Cancel", AlertActionStyle::Cancel, [&] { ran.push_back("cancel"); });
    first.addAction("Save", AlertActionStyle::Default, [&] { ran.push_back("save"); });
    first.preferredActionIndex = 1;
    Alert second;
    second.message = "This location is already saved.";
    second.addAction("Okay", AlertActionStyle::Cancel, [&] { ran.push_back("okay"); });

    AlertPresenter::shared().present(first);
    AlertPresenter::shared().present(second);
    AlertController* shown = AlertPresenterWindow::visibleAlert();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->messageLabel()->text(), "You can only add notes to a saved location.");
    EXPECT_FALSE(shown->titleLabel()->isVisibleTo(shown)); // no title line
    // Taps beside the card do nothing.
    UiHarness::tapAt(window.get(), QPoint(10, 200));
    EXPECT_EQ(AlertPresenterWindow::visibleAlert(), shown);

    UiHarness::key(shown, Qt::Key_Return);
    EXPECT_EQ(ran, std::vector<std::string>({"save"}));
    shown = AlertPresenterWindow::visibleAlert();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->messageLabel()->text(), "This location is already saved.");
    UiHarness::key(shown, Qt::Key_Escape);
    EXPECT_EQ(ran, std::vector<std::string>({"save", "okay"}));
    EXPECT_EQ(AlertPresenterWindow::visibleAlert(), nullptr);
}

TEST_F(AlertFixture, AnAlertPresentedFromAScreenClosesBeforeItsHandlerRuns) {
    auto* root = window->rootViewController();
    bool closedFirst = false;
    Alert alert;
    alert.addAction("Okay", AlertActionStyle::Cancel, [&] { closedFirst = root->presentedViewController() == nullptr; });
    auto* controller = new AlertController(alert);
    root->presentViewController(controller, false);
    EXPECT_EQ(root->appearance(), ViewController::Appearance::Appeared); // laid over, not replacing
    UiHarness::tap(controller->actionButtons()[0]);
    EXPECT_TRUE(closedFirst);
}
