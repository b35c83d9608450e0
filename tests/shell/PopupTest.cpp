// The popup base: keyboard offset, tap-outside dismissal, Esc, presentation over the screen.
#include "platform/ui/Keyboard.h"
#include "platform/ui/UiHarness.h"
#include "shell/TRDesignableButton.h"
#include "shell/TRPopupViewController.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

using namespace tarvo;

namespace {

// A popup with a label, a text field and a button in its panel; counts dismiss calls.
class FieldPopup : public TRPopupViewController {
public:
    FieldPopup() {
        label = new QLabel("Nickname", contentView());
        field = new TextField(contentView());
        field->setDelegate(this);
        field->setMinimumHeight(36);
        button = new TRDesignableButton("Save", contentView());
        button->setMinimumHeight(44);
        contentView()->layout()->addWidget(label);
        contentView()->layout()->addWidget(field);
        contentView()->layout()->addWidget(button);
        QObject::connect(button, &Button::clicked, [this] { ++buttonTaps; });
    }
    void dismiss() override {
        ++*dismissCalls;
        TRPopupViewController::dismiss();
    }
    QLabel* label = nullptr;
    TextField* field = nullptr;
    TRDesignableButton* button = nullptr;
    std::shared_ptr<int> dismissCalls = std::make_shared<int>(0); // outlives the popup
    int buttonTaps = 0;
};

struct PopupFixture : ::testing::Test {
    std::unique_ptr<PhoneWindow> window;
    QPointer<FieldPopup> popup;

    void SetUp() override {
        window = UiHarness::showInWindow(new ViewController);
        popup = new FieldPopup;
        popup->presentFromViewController(window->rootViewController(), true);
        UiHarness::settle();
    }
    void TearDown() override {
        Keyboard::instance().postWillHide();
        window.reset();
        UiHarness::settle();
    }
    ViewController* root() const { return window->rootViewController(); }
    // A keyboard of `height` points along the bottom of the popup, in global coordinates.
    QRectF keyboard(double height, double extraDown = 0) const {
        const QPoint bottomLeft = popup->mapToGlobal(QPoint(0, popup->height()));
        return QRectF(bottomLeft.x(), bottomLeft.y() - height + extraDown, popup->width(), height);
    }
    double fieldBottom() const { return popup->field->mapTo(popup, QPoint(0, 0)).y() + popup->field->height(); }
};

} // namespace

TEST_F(PopupFixture, PresentsOverTheScreenAndFadesIn) {
    EXPECT_EQ(root()->presentedViewController(), popup.data());
    EXPECT_EQ(root()->appearance(), ViewController::Appearance::Appeared); // still on screen beneath
    EXPECT_DOUBLE_EQ(popup->viewAlpha(), 1.0);
    EXPECT_EQ(popup->contentView()->geometry().center().x(), popup->rect().center().x());
}

TEST_F(PopupFixture, ATapOutsideThePanelDismissesAndATapInsideDoesNot) {
    UiHarness::tap(popup->button);
    EXPECT_EQ(popup->buttonTaps, 1);
    UiHarness::tap(popup->label); // a label inside the panel passes its tap on, to no avail
    UiHarness::tap(popup->contentView(), QPoint(4, 4));
    const std::shared_ptr<int> dismissCalls = popup->dismissCalls;
    EXPECT_EQ(*dismissCalls, 0);
    EXPECT_EQ(root()->presentedViewController(), popup.data());

    UiHarness::tapAt(window.get(), QPoint(20, 80)); // the dimmed area above the panel
    EXPECT_EQ(*dismissCalls, 1);
    EXPECT_TRUE(popup.isNull());
    EXPECT_EQ(root()->presentedViewController(), nullptr);
}

TEST_F(PopupFixture, EscapeDismisses) {
    UiHarness::key(popup, Qt::Key_Escape);
    EXPECT_EQ(root()->presentedViewController(), nullptr);
}

TEST_F(PopupFixture, TheKeyboardMovesThePanelJustAboveItAndNeverDown) {
    popup->field->becomeFirstResponder();
    ASSERT_EQ(popup->activeField(), popup->field);
    const double restBottom = fieldBottom();

    // A keyboard taller than the room below the field: the field's bottom meets its top.
    const double tall = popup->height() - restBottom + 60;
    Keyboard::instance().postDidShow(keyboard(tall));
    EXPECT_DOUBLE_EQ(popup->contentViewYPositionConstraint()->constant(), -60);
    EXPECT_DOUBLE_EQ(fieldBottom(), popup->height() - tall);

    // The keyboard stays up while another notice arrives: the panel stays where it is.
    Keyboard::instance().postDidShow(keyboard(tall));
    EXPECT_DOUBLE_EQ(popup->contentViewYPositionConstraint()->constant(), -60);

    Keyboard::instance().postWillHide();
    EXPECT_EQ(popup->contentViewYPositionConstraint()->constant(), 0);
    EXPECT_DOUBLE_EQ(fieldBottom(), restBottom);

    // A keyboard that leaves the field clear: no move (the difference is positive).
    Keyboard::instance().postDidShow(keyboard(popup->height() - restBottom - 20));
    EXPECT_EQ(popup->contentViewYPositionConstraint()->constant(), 0);

    // A keyboard reported below the popup (another window's): nothing happens.
    Keyboard::instance().postDidShow(keyboard(tall, 1));
    EXPECT_EQ(popup->contentViewYPositionConstraint()->constant(), 0);
}

TEST_F(PopupFixture, WithoutAnActiveFieldTheKeyboardMovesNothing) {
    popup->field->becomeFirstResponder();
    popup->dismissKeyboard();
    EXPECT_EQ(popup->activeField(), nullptr);
    Keyboard::instance().postDidShow(keyboard(popup->height() - 100));
    EXPECT_EQ(popup->contentViewYPositionConstraint()->constant(), 0);
}

namespace {

TEST_F(PopupFixture, StatusStripDimsWithThePopupAndBrightensAfter) {
    auto stripColor = [&] { return UiHarness::render(window->statusBar(), 1.0).pixelColor(5, 5); };
    const QColor dimmed = stripColor();
    popup->dismiss();
    UiHarness::settle();
    const QColor bright = stripColor();
    EXPECT_LT(dimmed.lightness(), bright.lightness());
    // Half-black over the navy strip.
    EXPECT_NEAR(dimmed.blue(), bright.blue() / 2, 2);
}

} // namespace
