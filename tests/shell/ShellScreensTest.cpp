// Renders the shared pieces as a person sees them: the date picker, a popup with a designable
// button and a tutorial bubble over a module-like screen. With TARVO_GRAB_DIR set, the renders
// are written there as PNGs (device pixel ratio 2), at the default size and at a small one:
//   TARVO_GRAB_DIR=out/screens tarvo_shell_tests --gtest_filter='ShellScreens.*'
#include "platform/assets/AssetCatalog.h"
#include "platform/assets/AssetNames.h"
#include "platform/core/TimeZone.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/UiHarness.h"
#include "shell/CustomWalkthroughView.h"
#include "shell/DateSelectionViewController.h"
#include "shell/EphemerisPageOpening.h"
#include "platform/core/Calendar.h"
#include "platform/ui/TRColors.h"
#include "shell/TRPopupViewController.h"
#include "shell/TRVerticalButton.h"
#include "shell/WalkthroughLabelView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace tarvo;

namespace {

// Builds a label owned by parent through Qt's parent link. Plain text format shows the string
// literally, so a name with < or & is never read as rich text; the colour goes in through the
// palette's WindowText role.
QLabel* label(const QString& text, const char* face, double size, const QColor& color, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(Fonts::font(face, size));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    return l;
}

// A stand-in for a module screen: a header with the place, a sky with the sun, and the time
// controls, laid out the way the module screens are.
class SampleModuleScreen : public ViewController {
public:
    // Public so a test can point at the screen's own controls; the walkthrough test cuts its hole
    // around dateButton.
    TRDesignableButton* dateButton = nullptr;
    TRDesignableButton* menuButton = nullptr;

    // Three stacked parts with no margins or spacing between them: a header fixed at 64 pixels, a
    // stretch, and the controls panel. The header and panel fill their own backgrounds, so only
    // the stretch leaves the screen's paintEvent visible.
    SampleModuleScreen() {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);

        auto* header = new QWidget(this);
        header->setAutoFillBackground(true);
        QPalette hp = header->palette();
        hp.setColor(QPalette::Window, colorWithHex(TRPalette::kPanel));
        header->setPalette(hp);
        header->setFixedHeight(64);
        auto* hrow = new QHBoxLayout(header);
        hrow->setContentsMargins(12, 8, 16, 8);
        menuButton = new TRDesignableButton(header);
        menuButton->setImage(AssetCatalog::icon(kImageRevealIcon), Button::ControlState::Normal, QSizeF(26, 26));
        menuButton->setFixedSize(40, 40);
        hrow->addWidget(menuButton);
        auto* lines = new QVBoxLayout;
        lines->setSpacing(0);
        lines->addWidget(label("Paris", "AvenirNext-DemiBold", 18, Qt::white, header));
        lines->addWidget(
            label("Place de l'Hôtel de Ville", "AvenirNext-Medium", 13, colorWithHex(TRPalette::kMoon), header));
        hrow->addLayout(lines, 1);
        column->addWidget(header);

        column->addStretch(1); // the sky, painted below

        auto* controls = new QWidget(this);
        controls->setAutoFillBackground(true);
        QPalette cp = controls->palette();
        cp.setColor(QPalette::Window, colorWithHex(TRPalette::kNavy));
        controls->setPalette(cp);
        auto* crow = new QVBoxLayout(controls);
        crow->setContentsMargins(16, 12, 16, 16);
        crow->setSpacing(12);
        auto* timeRow = new QHBoxLayout;
        // The title is fixed text, tied to no date the picker holds; its light blue is the colour
        // the tutorial bubble's text asks the user to look for.
        dateButton = new TRDesignableButton("Jun 21, 2024", controls);
        dateButton->setTitleColor(colorWithHex(0x6FB3FF));
        dateButton->setTitleFont(Fonts::font("AvenirNext-DemiBold", 18));
        dateButton->setFixedHeight(36);
        dateButton->setMinimumWidth(140);
        timeRow->addWidget(dateButton);
        timeRow->addStretch(1);
        timeRow->addWidget(label("12:00", "AvenirNext-DemiBold", 22, Qt::white, controls));
        crow->addLayout(timeRow);
        auto* buttons = new QHBoxLayout;
        const std::pair<const char*, const char*> items[] = {
            {"Sun/Moon", kImageSunSelectedIcon}, {"Now", kImageARIconBlue}, {"Details", kImageSunriseGlyph}};
        for (const auto& [title, image] : items) {
            auto* b = new TRVerticalButton(controls);
            b->setTitle(title);
            b->setTitleColor(Qt::white);
            b->setTitleFont(Fonts::font("AvenirNext-Medium", 13));
            b->setImage(AssetCatalog::icon(image), Button::ControlState::Normal, QSizeF(30, 30));
            b->setBottomMarginPercentage(8);
            b->setImageTextGapPercentage(25);
            b->setTextLabelHeightPadding(2);
            b->setBackgroundColor(colorWithHex(TRPalette::kPanel));
            b->setCornerRadius(10);
            b->setFixedHeight(72);
            buttons->addWidget(b);
        }
        crow->addLayout(buttons);
        column->addWidget(controls);
    }

protected:
    // The whole widget gets a vertical gradient; the header and controls cover its ends, leaving
    // the middle band as sky.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QLinearGradient sky(0, 0, 0, height());
        sky.setColorAt(0, colorWithHex(0x1F3B58));
        sky.setColorAt(1, colorWithHex(0x4F7FA8));
        p.fillRect(rect(), sky);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(colorWithHex(TRPalette::kSun), 2, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        // Angles are in sixteenths of a degree: the arc starts at 20 degrees and sweeps 140
        // counter-clockwise to 160, the upper part of an ellipse inset 40 pixels each side. At
        // width 320 the ellipse runs from x 40 to 280.
        p.drawArc(QRectF(40, 160, width() - 80, 360), 20 * 16, 140 * 16);
        const QPixmap sun = AssetCatalog::pixmap(kImageSun, QSize(44, 44), 2);
        // A sun that cannot be loaded is left out and the rest still paints; otherwise it is
        // centred at 62 percent of the width, so at width 320 it starts at x 176.4.
        if (!sun.isNull())
            p.drawPixmap(QRectF(width() * 0.62 - 22, 178, 44, 44), sun, QRectF(sun.rect()));
    }
};

struct Grab {
    // The render is checked even with no folder set, so every run proves the screen draws at twice
    // its size. ASSERT_FALSE in this void helper returns from it only, and the calling test goes
    // on.
    static void write(QWidget* w, const QString& name) {
        const QImage image = UiHarness::render(w);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), w->size() * 2);
        // The streamed name tells which of the several grabs failed to write.
        if (qEnvironmentVariableIsEmpty("TARVO_GRAB_DIR"))
            return;
        EXPECT_TRUE(UiHarness::grab(w, UiHarness::grabDirectory() + "/" + name + ".png")) << name.toStdString();
    }
};

const QSize kSmall(320, 568);

struct ShellScreens : ::testing::Test {
    // Initialised when the fixture is built, before SetUp changes the zone, so it keeps the
    // process's default zone for TearDown.
    TimeZone saved = TimeZone::defaultZone();
    void SetUp() override { TimeZone::setDefaultZone(*TimeZone::named("Europe/Paris")); }
    // Finishing the walkthrough first removes any overlay a failed test left; settle then runs
    // pending events so nothing reaches the next test.
    void TearDown() override {
        Walkthrough::finish();
        TimeZone::setDefaultZone(saved);
        UiHarness::settle();
    }
};

} // namespace

TEST_F(ShellScreens, DatePicker) {
    for (const QSize size : {PhoneWindow::defaultSize(), kSmall}) {
        auto window = UiHarness::showInWindow(new SampleModuleScreen, size);
        auto* picker =
            Storyboard::named(kStoryboardMain)->instantiate<DateSelectionViewController>(kSceneDateViewController);
        ASSERT_NE(picker, nullptr);
        picker->setCurrentDate(Instant(1718971200)); // 2024-06-21 14:00 in Paris
        window->rootViewController()->presentViewController(picker, true);
        UiHarness::settle();
        EXPECT_EQ(picker->datePicker()->selectedDay(), QDate(2024, 6, 21));
        // Everything fits: the go button lies inside the window.
        EXPECT_TRUE(
            window->rect().contains(picker->goButton()->mapTo(window.get(), picker->goButton()->rect().bottomRight())));
        // Days are comfortable to tap, and the buttons sit right under the grid.
        EXPECT_GE(picker->datePicker()->cellHeight(), 44.0);
        // The grid's bottom edge in the picker's coordinates, set against the go button's top: the
        // gap may be at most 30 pixels.
        const int gridBottom = picker->datePicker()->mapTo(picker, QPoint(0, picker->datePicker()->height())).y();
        EXPECT_LE(picker->goButton()->mapTo(picker, QPoint(0, 0)).y() - gridBottom, 30);
        EXPECT_EQ(picker->todayButton()->height(), picker->goButton()->height());
        EXPECT_EQ(picker->todayButton()->y(), picker->goButton()->y());
        Grab::write(window.get(), QStringLiteral("date-picker-%1x%2").arg(size.width()).arg(size.height()));
    }
}

TEST_F(ShellScreens, PopupWithDesignableButton) {
    for (const QSize size : {PhoneWindow::defaultSize(), kSmall}) {
        auto window = UiHarness::showInWindow(new SampleModuleScreen, size);
        auto* popup =
            Storyboard::named(kStoryboardMain)->instantiate<TRPopupViewController>(kSceneWhatsNewViewController);
        ASSERT_NE(popup, nullptr);
        popup->presentFromViewController(window->rootViewController(), true);
        UiHarness::settle();
        // Found by object name, so the storyboard must give the button that name; the ASSERT ends
        // the test when it does not.
        auto* done = popup->findChild<TRDesignableButton*>("WhatsNewDoneButton");
        ASSERT_NE(done, nullptr);
        // The bottom-right corner is mapped into the popup's coordinates, the ones contentView's
        // geometry uses; a button cut off at the bottom or right fails here.
        EXPECT_TRUE(popup->contentView()->geometry().contains(done->mapTo(popup, done->rect().bottomRight())));
        Grab::write(window.get(), QStringLiteral("popup-whats-new-%1x%2").arg(size.width()).arg(size.height()));
        UiHarness::tap(done);
        // Checked straight after the tap, so the dismissal must be complete without a further
        // settle.
        EXPECT_EQ(window->rootViewController()->presentedViewController(), nullptr);
    }
}

TEST_F(ShellScreens, WalkthroughBubbleOverAScreen) {
    for (const QSize size : {PhoneWindow::defaultSize(), kSmall}) {
        auto* screen = new SampleModuleScreen;
        auto window = UiHarness::showInWindow(screen, size);
        auto* overlay = new CustomWalkthroughView;
        overlay->setDimColor(QColor(0, 0, 0, 204));
        Walkthrough::start(overlay);
        overlay->cutHoles({{screen->dateButton, 0, -5, 5}});
        WalkthroughLabelView* bubble = overlay->helpLabel();
        bubble->setText(
            "In addition to selecting a location, you can also view the sun/moon path for different "
            "dates! Anywhere you see a light blue date, you can tap it to select a new date. Give it a try now.");
        bubble->setGeometry(0, 0, 300, 250);
        // x centres the bubble across the overlay. In y, 250/2 and 125 cancel, leaving the top
        // safe-area inset plus 20: with no inset the bubble sits at y 20.
        bubble->move(overlay->width() / 2 - 150,
                     static_cast<int>(250 / 2.0 + screen->safeAreaInsets().top() + 20 - 125));
        UiHarness::settle();
        // The text fits its label.
        QLabel* text = bubble->textLabel();
        // heightForWidth gives the height the wrapped text needs at the label's width; needing
        // more than it has would clip the text.
        EXPECT_LE(text->heightForWidth(text->width()), text->height());
        Grab::write(window.get(), QStringLiteral("walkthrough-date-step-%1x%2").arg(size.width()).arg(size.height()));
        Walkthrough::finish();
        UiHarness::settle();
    }
}

namespace tarvo {
namespace {
// A page opened on "today" opens the place's own today: at Kiritimati (+14) a computer clock of
// 07:00 GMT on the 14th is already 21:00 there, and at Honolulu (-10) 21:00 on the 13th.
TEST(EphemerisPageOpening, TodaysNoonIsThatOfThePlacesOwnDate) {
    // One instant, 07:00 GMT on 14 December 2026, read in three zones; Helsinki is at +2 in
    // December, so there it is 09:00 on the 14th.
    const Instant now = Calendar(TimeZone::gmt()).dateFromComponents({2026, 12, 14, 7, 0, 0});
    struct Case {
        const char* zone;
        int day;
    };
    for (const Case& c : {Case{"Pacific/Kiritimati", 14}, Case{"Pacific/Honolulu", 13}, Case{"Europe/Helsinki", 14}}) {
        const Calendar place(*TimeZone::named(c.zone));
        // Read back in the same calendar, the instant noonOfDay returns must be 12:00 on the
        // place's own date.
        const DateComponents noon = place.components(noonOfDay(now, place));
        // Comparing tuples checks all five fields at once and prints them all on failure; the
        // streamed zone names the failing case.
        EXPECT_EQ(std::make_tuple(noon.year, noon.month, noon.day, noon.hour, noon.minute),
                  std::make_tuple(2026, 12, c.day, 12, 0))
            << c.zone;
    }
}
} // namespace
} // namespace tarvo
