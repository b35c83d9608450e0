// The global alert presenter: plain-text strings, keys, handlers, the queue, resting paints and
// texts of any length.
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/UiHarness.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace tarvo;

namespace {

// Every test gets the alert presenter window installed and a plain screen shown, so alerts have a
// window to appear over.
struct AlertFixture : ::testing::Test {
    std::unique_ptr<PhoneWindow> window;
    void SetUp() override {
        AlertPresenterWindow::install();
        window = UiHarness::showInWindow(new ViewController);
    }
    void TearDown() override {
        // Answers each alert still on screen with its first action until none is left, so queued
        // alerts do not spill into the next test.
        while (AlertController* a = AlertPresenterWindow::visibleAlert())
            a->chooseAction(0);
        window.reset();
        AlertPresenter::setShared(nullptr);
        // Lets pending events and deletions run before the next test starts.
        UiHarness::settle();
    }
};

} // namespace

TEST_F(AlertFixture, UserStringsAreShownAsPlainText) {
    // Markup and an ampersand: shown as plain text, both must appear exactly as written.
    const std::string name = "<b>Home</b> & <i>garden</i>";
    Alert alert;
    alert.title = name;
    alert.message = "Delete \"" + name + "\"?<br>";
    alert.addAction("Keep & close", AlertActionStyle::Cancel);
    AlertPresenter::shared().present(alert);

    AlertController* shown = AlertPresenterWindow::visibleAlert();
    ASSERT_NE(shown, nullptr);
    // The alert is placed over the fixture's window.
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
    // In button text "&" would normally mark a keyboard mnemonic. An empty shortcut shows it is
    // taken literally.
    EXPECT_TRUE(shown->actionButtons()[0]->shortcut().isEmpty()); // no mnemonic taken from "&"
}

TEST_F(AlertFixture, EscapeCancelsReturnChoosesThePreferredActionAndAlertsQueue) {
    std::vector<std::string> ran;
    Alert first;
    first.message = "You can only add notes to a saved location.";
    first.addAction("Cancel", AlertActionStyle::Cancel, [&] { ran.push_back("cancel"); });
    first.addAction("Save", AlertActionStyle::Default, [&] { ran.push_back("save"); });
    // Save is the preferred action, so Return must choose it even though Cancel comes first.
    first.preferredActionIndex = 1;
    Alert second;
    second.message = "This location is already saved.";
    second.addAction("Okay", AlertActionStyle::Cancel, [&] { ran.push_back("okay"); });

    AlertPresenter::shared().present(first);
    // Presented while the first is on screen, so it waits in the queue.
    AlertPresenter::shared().present(second);
    AlertController* shown = AlertPresenterWindow::visibleAlert();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->messageLabel()->text(), "You can only add notes to a saved location.");
    EXPECT_FALSE(shown->titleLabel()->isVisibleTo(shown)); // no title line
    // Taps beside the card do nothing.
    UiHarness::tapAt(window.get(), QPoint(10, 200));
    EXPECT_EQ(AlertPresenterWindow::visibleAlert(), shown);

    // Return answers the first alert with Save, and the queued second alert then comes up.
    UiHarness::key(shown, Qt::Key_Return);
    EXPECT_EQ(ran, std::vector<std::string>({"save"}));
    shown = AlertPresenterWindow::visibleAlert();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->messageLabel()->text(), "This location is already saved.");
    // Escape chooses the cancel-styled action, here "Okay", which is the second alert's only
    // action.
    UiHarness::key(shown, Qt::Key_Escape);
    EXPECT_EQ(ran, std::vector<std::string>({"save", "okay"}));
    EXPECT_EQ(AlertPresenterWindow::visibleAlert(), nullptr);
}

TEST_F(AlertFixture, AnAlertPresentedFromAScreenClosesBeforeItsHandlerRuns) {
    auto* root = window->rootViewController();
    bool closedFirst = false;
    Alert alert;
    alert.addAction("Okay", AlertActionStyle::Cancel,
                    [&] { closedFirst = root->presentedViewController() == nullptr; });
    auto* controller = new AlertController(alert);
    root->presentViewController(controller, false);
    // Presenting the alert leaves the root in the Appeared state.
    EXPECT_EQ(root->appearance(), ViewController::Appearance::Appeared); // laid over, not replacing
    UiHarness::tap(controller->actionButtons()[0]);
    EXPECT_TRUE(closedFirst);
}

// An alert opens with its default button focused, so the keyboard answers it: Return chooses the
// preferred action (the focused one), Shift+Tab moves the focus on and Return then chooses that button.
TEST_F(AlertFixture, AnAlertOpensWithItsDefaultButtonFocusedSoReturnAnswersIt) {
    auto* root = window->rootViewController();
    std::vector<std::string> ran;
    auto recording = [&] {
        Alert alert;
        alert.title = "Save the Recording?";
        alert.addAction("Discard", AlertActionStyle::Destructive, [&] { ran.push_back("discard"); });
        alert.addAction("Cancel", AlertActionStyle::Cancel, [&] { ran.push_back("cancel"); });
        alert.addAction("Save", AlertActionStyle::Default, [&] { ran.push_back("save"); });
        alert.preferredActionIndex = 2;
        return alert;
    };
    // Presented straight on the root screen, not through the shared presenter.
    auto* controller = new AlertController(recording());
    root->presentViewController(controller, false);
    // Focus is given out only once the event loop has run.
    UiHarness::settle();
    // The button at the preferred index, 2 ("Save"), holds the focus.
    ASSERT_EQ(QApplication::focusWidget(), controller->actionButtons()[2]);
    UiHarness::key(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(ran, std::vector<std::string>({"save"}));

    // no preferred action: the cancel action holds the focus; Shift+Tab reaches the other and Return
    // presses it
    Alert twoWay;
    twoWay.addAction("Delete", AlertActionStyle::Destructive, [&] { ran.push_back("delete"); });
    twoWay.addAction("Keep", AlertActionStyle::Cancel, [&] { ran.push_back("keep"); });
    // No preferred index this time, so focus goes to "Keep", the cancel action at index 1.
    AlertPresenter::shared().present(twoWay);
    AlertController* shown = AlertPresenterWindow::visibleAlert();
    ASSERT_NE(shown, nullptr);
    UiHarness::settle();
    ASSERT_EQ(QApplication::focusWidget(), shown->actionButtons()[1]);
    // Backtab moves focus back from index 1 to index 0, "Delete".
    UiHarness::key(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), shown->actionButtons()[0]);
    UiHarness::key(QApplication::focusWidget(), Qt::Key_Return);
    // "save" is left over from the first alert in this test.
    EXPECT_EQ(ran, std::vector<std::string>({"save", "delete"}));
    EXPECT_EQ(AlertPresenterWindow::visibleAlert(), nullptr);
}

namespace {

// Spins the event loop for `ms` milliseconds of wall-clock time, at most 10 ms per call, so timers
// and posted paints get their turn.
void runEventsFor(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace

// An alert on screen paints once and then rests: it used to ask the status strip to repaint from its
// own paint, and the strip (under the alert) painted the alert again, endlessly.
TEST_F(AlertFixture, AnAlertOnScreenPaintsOnceAndRests) {
    Alert alert;
    alert.title = "Sunrise";
    alert.message = "Sunrise will occur at 07:12.";
    alert.addAction("Okay", AlertActionStyle::Cancel);
    AlertPresenter::shared().present(alert);
    AlertController* shown = AlertPresenterWindow::visibleAlert();
    ASSERT_NE(shown, nullptr);
    // Counts the paint events the alert receives.
    PaintCounter counter;
    shown->installEventFilter(&counter);
    // Asks for one paint, so the first window has at least one to count.
    shown->update();
    runEventsFor(400);
    EXPECT_GE(counter.paints, 1);
    const int settled = counter.paints;
    runEventsFor(400);
    // A second 400 ms window must add no paints at all.
    EXPECT_EQ(counter.paints, settled) << "the alert keeps repainting itself";
    EXPECT_LE(settled, 2);
}

// Texts of any length: cut to a bound with an ellipsis, wrapped inside the card (also a "word" wider
// than it), the message scrolling when taller than the window leaves room, and the button always
// inside the window.
TEST_F(AlertFixture, LongTextsAreBoundedAndTheButtonStaysOnScreen) {
    struct Case {
        const char* what;
        std::string title;
        std::string message;
        bool scrolls;
    };
    // The same sentence repeated until the text first reaches at least 1 MiB.
    const std::string words = [] {
        std::string s;
        while (s.size() < 1024 * 1024)
            s += "Sunrise will occur at 07:12 in London. ";
        return s;
    }();
    const Case cases[] = {
        {"1 MB of words", "Sunrise", words, true},
        {"1 MB without a space", "Sunrise", std::string(1024 * 1024, 'x'), true},
        {"100 000 lines", "Sunrise",
         [] {
             std::string s;
             for (int i = 0; i < 100000; ++i)
                 s += "line\n";
             return s;
         }(),
         true},
        {"a long title", std::string(5000, 'T'), "Short.", false},
        {"a short message", "Sunrise", "Sunrise will occur at 07:12.", false},
    };
    // Every case runs at two window sizes, the smaller one leaving less room for the card.
    for (const QSize size : {QSize(390, 844), QSize(320, 568)}) {
        window->resize(size);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(size.width()) + "x" +
                         std::to_string(size.height()));
            Alert alert;
            alert.title = c.title;
            alert.message = c.message;
            alert.addAction("Okay", AlertActionStyle::Cancel);
            AlertPresenter::shared().present(alert);
            AlertController* shown = AlertPresenterWindow::visibleAlert();
            ASSERT_NE(shown, nullptr);
            UiHarness::settle();
            const QString message = shown->messageLabel()->text();
            const QString title = shown->titleLabel()->text();
            // Limits implied by the checks: 4000 characters plus one ellipsis for the message, and
            // at most 201 for the title.
            EXPECT_LE(message.size(), 4001);
            EXPECT_LE(title.size(), 201);
            // U+2026 is the ellipsis. Only messages over 4000 characters are cut, and shorter ones
            // must come back unchanged.
            if (c.message.size() > 4000)
                EXPECT_TRUE(message.endsWith(QChar(0x2026)));
            else
                EXPECT_EQ(message.toStdString(), c.message);
            const QRect inWindow = window->rect();
            Button* okay = shown->actionButtons().at(0);
            // The button's rectangle in window coordinates, so it can be checked against the
            // window's own rectangle.
            const QRect okayRect(okay->mapTo(window.get(), QPoint(0, 0)), okay->size());
            EXPECT_TRUE(inWindow.contains(okayRect)) << okayRect.y() << "+" << okayRect.height();
            EXPECT_TRUE(okay->isVisible());
            const QRect card(shown->card()->mapTo(window.get(), QPoint(0, 0)), shown->card()->size());
            EXPECT_TRUE(inWindow.contains(card));
            // Labels no wider than their viewport or card means the text wraps, even the unbroken
            // run of "x".
            EXPECT_LE(shown->messageLabel()->width(), shown->messageScrollArea()->viewport()->width());
            EXPECT_LE(shown->titleLabel()->width(), shown->card()->width());
            // Only the three very long messages should give the scroll area any vertical range.
            EXPECT_EQ(shown->messageScrollArea()->verticalScrollBar()->maximum() > 0, c.scrolls);
            // A screenshot is taken of the first case only, once per window width.
            if (&c == &cases[0])
                UiHarness::grab(window.get(), UiHarness::grabDirectory() +
                                                  QStringLiteral("/alert-long-text-%1.png").arg(size.width()));
            // Return answers the single action, so the next case starts with nothing on screen.
            UiHarness::key(shown, Qt::Key_Return);
            EXPECT_EQ(AlertPresenterWindow::visibleAlert(), nullptr);
        }
    }
}

// An alert reports itself shown when it is on screen, not when it is queued behind another.
TEST_F(AlertFixture, AnAlertIsReportedShownWhenItIsOnScreen) {
    std::vector<std::string> shownOrder;
    for (const char* name : {"first", "second"}) {
        Alert alert;
        alert.message = name;
        alert.addAction("Okay", AlertActionStyle::Cancel);
        // `name` points to a string literal, so copying the pointer into the callback stays valid
        // after the loop.
        alert.shown = [&shownOrder, name] { shownOrder.push_back(name); };
        AlertPresenter::shared().present(alert);
    }
    // The second alert is still queued, so only the first has reported itself shown.
    EXPECT_EQ(shownOrder, std::vector<std::string>({"first"}));
    AlertPresenterWindow::visibleAlert()->chooseAction(0);
    // Lets the second alert come on screen before it is checked.
    UiHarness::settle();
    EXPECT_EQ(shownOrder, std::vector<std::string>({"first", "second"}));
}
