/*
 * Shows a panel centred over a dimmed view that covers the presenting screen, and closes it on a
 * tap outside the panel, on Esc, or through a subclass's dismiss. The panel's vertical offset
 * lives in a LayoutConstraint: keyboardWasShown sets it to zero or below to lift the active field
 * clear of the keyboard, and keyboardWillBeHidden sets it back to zero. Any change to that offset,
 * a resize or a new content view runs layoutContent, which also docks the Done bar under the
 * panel. The editing state is the activeField_ pointer, which the text field delegate calls set
 * and clear. The file ends with the what's-new popup, built from a plain instance and registered
 * as a storyboard scene.
 */
#include "shell/TRPopupViewController.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/PanelPainting.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/KeyboardNavigation.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/assets/SceneIdentifiers.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TRColors.h"
#include "shell/TRDesignableButton.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QAbstractSpinBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#ifndef TARVO_VERSION
// Used only when QCoreApplication reports no version.
#define TARVO_WHATS_NEW_VERSION ""
#else
#define TARVO_WHATS_NEW_VERSION TARVO_VERSION
#endif

namespace tarvo {

namespace {

// Length of the fade-in when the popup is presented animated.
constexpr double kFadeSeconds = 0.3;
// Gap kept between the panel and every edge of the popup; the panel is never wider or taller than
// the popup's size less twice this.
constexpr int kEdgeMargin = 16;
// Width floor for content that sets no maximum width of its own.
constexpr int kPreferredPanelWidth = 320;

// The default panel: a rounded rectangle in the panel colour.
class PopupPanel : public QWidget {
public:
    explicit PopupPanel(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("PopupContentView"));
        // This is the empty vertical layout that subclasses fill through contentView().
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(20, 20, 20, 20);
        layout->setSpacing(12);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        fillRoundedPanel(p, QRectF(rect()), 12, colorWithHex(TRPalette::kPanel));
    }
};

// The keyboard's "Done" bar: a slim panel docked under the popup's panel while an editor is edited.
class DoneBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // A tap on the bar is not a tap outside the popup.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        fillRoundedPanel(p, QRectF(rect()), 10, colorWithHex(TRPalette::kPanel).lighter(125));
    }
};

constexpr int kDoneBarHeight = 40;
constexpr int kDoneBarGap = 6;

} // namespace

TRPopupViewController::TRPopupViewController(QWidget* parent) : ViewController(parent) {
    // The panel's vertical offset from its rest frame; every change to it lays the content out
    // again.
    yConstraint_ = new LayoutConstraint(this);
    connect(yConstraint_, &LayoutConstraint::changed, this, &TRPopupViewController::layoutContent);
    setContentView(new PopupPanel(this));
    setFocusPolicy(Qt::StrongFocus);
    // Publishes the dim colour so that the phone window's status strip can be dimmed to match.
    setProperty(PhoneWindow::kStatusBarDimProperty, dim_);
}

TRPopupViewController::~TRPopupViewController() = default;

void TRPopupViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    // The connections are kept in members so that they can be referred to later.
    keyboardShown_ = connect(&Keyboard::instance(), &Keyboard::didShow, this, &TRPopupViewController::keyboardWasShown);
    keyboardHidden_ =
        connect(&Keyboard::instance(), &Keyboard::willHide, this, &TRPopupViewController::keyboardWillBeHidden);

    auto* bar = new DoneBar(this);
    bar->setObjectName(QStringLiteral("DoneAccessoryToolbar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(14, 0, 14, 0);
    row->addStretch(1);
    auto* done = new Button(QStringLiteral("Done"), bar);
    done->setObjectName(QStringLiteral("DoneButton"));
    done->setFocusPolicy(Qt::NoFocus); // tapping it must not take the focus from the editor first
    done->setTitleColor(colorWithHex(TRPalette::kBlue));
    done->setTitleFont(Fonts::font(QStringLiteral("AvenirNext-DemiBold"), 17));
    // textFieldDone is virtual, so a subclass's override (closing a picker, say) runs from the bar
    // too.
    connect(done, &Button::clicked, this, [this] { textFieldDone(); });
    row->addWidget(done);
    bar->hide();
    doneAccessoryToolbar_ = bar;
    // Laid out again here because the bar did not exist during the constructor's layouts, and it
    // needs a frame under the panel.
    layoutContent();
}

void TRPopupViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    // A first text field is left to the screen: focused, it would start editing, and Esc would then
    // end the editing before it closes the popup.
    QWidget* focus = QApplication::focusWidget();
    // A widget that already has the focus, chosen by the screen for example, keeps it.
    if (focus && focus != this)
        return;
    // Only the first widget in tab order that lies inside the popup is considered: it gets the
    // focus unless it is an editor, and either way the loop ends there.
    for (QWidget* w : KeyboardNavigation::tabOrder(window())) {
        if (!isAncestorOf(w))
            continue;
        if (!qobject_cast<QLineEdit*>(w) && !qobject_cast<QTextEdit*>(w) && !qobject_cast<QAbstractSpinBox*>(w))
            w->setFocus(Qt::TabFocusReason);
        return;
    }
}

void TRPopupViewController::presentFromViewController(ViewController* presenter, bool animated) {
    if (!presenter)
        return;
    setModalPresentationStyle(ModalPresentationStyle::OverCurrentContext);
    // Made invisible before presenting, so that no frame is shown at full opacity before the fade
    // starts.
    setViewAlpha(0.0);
    presenter->presentViewController(this, false);
    // When the presentation did not take place, the popup's opacity is restored and nothing is
    // animated.
    if (presentingViewController() != presenter) {
        setViewAlpha(1.0);
        return;
    }
    if (animated) {
        Animation::fade(this, 1.0, kFadeSeconds);
    } else {
        setViewAlpha(1.0);
    }
}

void TRPopupViewController::dismiss() {
    // When nothing presents the popup, nothing happens.
    if (ViewController* presenter = presentingViewController())
        presenter->dismissViewControllerAnimated(true);
}

void TRPopupViewController::dismissKeyboard() {
    if (activeField_)
        activeField_->clearFocus();
}

void TRPopupViewController::keyboardWasShown(const QRectF& keyboardEndFrameGlobal) {
    // The keyboard's frame is mapped into the popup's own coordinates before it is compared with
    // the popup's height.
    const QPointF origin = mapFromGlobal(keyboardEndFrameGlobal.topLeft());
    const QRectF k(origin, keyboardEndFrameGlobal.size());
    const NavigationController* nav = navigationController();
    const double limit = height() + (nav ? nav->navigationBarHeight() : 0);
    // A keyboard whose bottom lies beyond the popup's height plus any navigation bar is treated as
    // not on screen, so the panel stays where it is.
    if (k.y() + k.height() > limit)
        return;
    if (!activeField_ || !isAncestorOf(activeField_))
        return;
    // The field's place with the panel at rest, so that a second notice (the keyboard staying up
    // while another field begins editing) gives the same offset instead of undoing the first.
    const QPoint fieldTop = activeField_->mapTo(this, QPoint(0, 0));
    // Subtracting the current offset gives the field's bottom at rest. Example: popup at y 0 and
    // 800 high, keyboard 300 high, field bottom at rest 620, so 800 - 300 - 620 = -120 and the
    // panel rises 120. A field ending at 400 gives +100, which min clamps to 0.
    const double fieldMaxY = fieldTop.y() + activeField_->height() - yConstraint_->constant();
    const double rootMaxY = geometry().y() + height();
    yConstraint_->setConstant(std::min(0.0, rootMaxY - k.height() - fieldMaxY));
}

void TRPopupViewController::keyboardWillBeHidden() { yConstraint_->setConstant(0.0); }

bool TRPopupViewController::gestureRecognizerShouldReceiveTouch(const QWidget* touched) const {
    // With no panel, every tap counts as outside.
    if (!contentView_)
        return true;
    // Walks up from the touched widget: meeting the panel means the tap is inside it, and reaching
    // the popup ends the walk. The Done bar therefore counts as outside here, and its own mouse
    // handlers keep its taps from reaching the popup.
    for (const QWidget* w = touched; w; w = w->parentWidget()) {
        if (w == contentView_)
            return false;
        if (w == this)
            break;
    }
    return true;
}

void TRPopupViewController::textFieldDidBeginEditing(TextField* field) { activeField_ = field; }

void TRPopupViewController::textFieldDidEndEditing(TextField* field) {
    Q_UNUSED(field);
    activeField_ = nullptr;
}

void TRPopupViewController::setContentView(QWidget* view) {
    // Setting the same view again does nothing, so the current view is not deleted below.
    if (view == contentView_)
        return;
    // The old panel is deleted only while it is still a child of the popup; a view moved under
    // another parent is left to that parent.
    if (contentView_ && contentView_->parentWidget() == this)
        contentView_->deleteLater();
    contentView_ = view;
    if (view) {
        view->setParent(this);
        view->show();
    }
    layoutContent();
}

void TRPopupViewController::setDimColor(const QColor& color) {
    dim_ = color;
    setProperty(PhoneWindow::kStatusBarDimProperty, dim_);
    update();
}

QRect TRPopupViewController::contentRestFrame() const {
    if (!contentView_)
        return {};
    // Example: a popup 400 wide whose content has no maximum width and a size hint of 280 wide. It
    // gets max(320, 280) = 320, within the available 368, so it sits at x = (400 - 320) / 2 = 40.
    const int available = std::max(0, width() - 2 * kEdgeMargin);
    int w = contentView_->maximumWidth() < QWIDGETSIZE_MAX
                ? contentView_->maximumWidth()
                : std::max(kPreferredPanelWidth, contentView_->sizeHint().width());
    w = std::min(w, available);
    int h = contentView_->hasHeightForWidth() ? contentView_->heightForWidth(w) : contentView_->sizeHint().height();
    // A layout's height-for-width takes precedence, so wrapping labels are measured at the width
    // chosen above.
    if (contentView_->layout() && contentView_->layout()->hasHeightForWidth())
        h = contentView_->layout()->totalHeightForWidth(w);
    // The height is kept between zero and the popup's height less both margins, and the panel is
    // centred vertically.
    h = std::clamp(h, 0, std::max(0, height() - 2 * kEdgeMargin));
    return QRect((width() - w) / 2, (height() - h) / 2, w, h);
}

void TRPopupViewController::layoutContent() {
    if (!contentView_)
        return;
    const QRect rest = contentRestFrame();
    // The offset is rounded to whole pixels before it moves the rest frame.
    const QRect panel = rest.translated(0, static_cast<int>(std::lround(yConstraint_->constant())));
    contentView_->setGeometry(panel);
    if (doneAccessoryToolbar_) {
        // Docked under the panel; at the window's bottom edge (where an on-screen keyboard would be)
        // when the panel leaves no room below it.
        const int below = panel.bottom() + 1 + kDoneBarGap;
        // Example: popup 800 high and panel bottom at 700 gives 707, under the cap of 800 - 40 - 6
        // = 754. A panel ending at 760 puts the bar at the cap, over the panel's lower part.
        const int y = std::min(below, height() - kDoneBarHeight - kDoneBarGap);
        doneAccessoryToolbar_->setGeometry(panel.x(), std::max(0, y), panel.width(), kDoneBarHeight);
    }
}

void TRPopupViewController::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The dim colour, half-transparent black unless set, covers the presenting screen behind the
    // panel.
    p.fillRect(rect(), dim_);
    PhoneWindow::statusBarDimChanged(this); // the strip above follows, also while fading
}

void TRPopupViewController::hideEvent(QHideEvent* event) {
    ViewController::hideEvent(event);
    // The strip is told again on hide, so its dimming follows the popup as it leaves.
    PhoneWindow::statusBarDimChanged(this);
}

void TRPopupViewController::resizeEvent(QResizeEvent* event) {
    ViewController::resizeEvent(event);
    layoutContent();
}

void TRPopupViewController::mousePressEvent(QMouseEvent* event) {
    const QWidget* touched = childAt(event->position().toPoint());
    // Whether the press began outside the panel is decided now and remembered until release.
    pressOutside_ = gestureRecognizerShouldReceiveTouch(touched ? touched : this);
    event->accept();
}

void TRPopupViewController::mouseReleaseEvent(QMouseEvent* event) {
    const bool wasOutside = pressOutside_;
    pressOutside_ = false;
    event->accept();
    // A dismissal needs both the press and the release outside the panel, with the release inside
    // the popup, so a drag that starts on the panel and ends outside it does not close the popup.
    if (!wasOutside || !rect().contains(event->position().toPoint()))
        return;
    const QWidget* touched = childAt(event->position().toPoint());
    if (gestureRecognizerShouldReceiveTouch(touched ? touched : this))
        dismiss();
}

void TRPopupViewController::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        // Escape first ends editing, as the "Done" bar does; a second one closes the popup.
        if (activeField_ && activeField_->hasFocus()) {
            textFieldDone();
            return;
        }
        dismiss();
        return;
    }
    // Every key other than Escape goes to the base class.
    ViewController::keyPressEvent(event);
}

} // namespace tarvo

// --- the what's-new popup: a plain popup whose panel holds the release note ----------------------

namespace tarvo {

namespace {

// Shared styling for the title, the version line and the bullets; plain text, so the strings are
// shown exactly as written and never as rich text.
QLabel* whatsNewLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    return label;
}

// Fills the default panel's layout in this order: title, version line, one label for each item, a
// gap of 8, then a Continue button that dismisses the popup.
ViewController* makeWhatsNewPopup() {
    auto* popup = new TRPopupViewController;
    popup->setObjectName(QStringLiteral("WhatsNewViewController"));
    QWidget* panel = popup->contentView();
    auto* layout = panel->layout();
    layout->setContentsMargins(24, 26, 24, 22);
    auto* title = whatsNewLabel(QStringLiteral("What's New"), Fonts::font(QStringLiteral("AvenirNext-DemiBold"), 22),
                                Qt::white, panel);
    title->setObjectName(QStringLiteral("WhatsNewTitle"));
    // no thanks for updating: the same words are right for a first installation
    QString version = QCoreApplication::applicationVersion();
    // The application's version comes first; the build-time value is used only when it is empty.
    if (version.isEmpty())
        version = QStringLiteral(TARVO_WHATS_NEW_VERSION);
    auto* body =
        whatsNewLabel(QStringLiteral("In Tarvo %1:").arg(version), Fonts::font(QStringLiteral("AvenirNext-Medium"), 16),
                      colorWithHex(TRPalette::kMoon), panel);
    body->setObjectName(QStringLiteral("WhatsNewBody"));
    const QStringList items{
        QStringLiteral("Calibration: drag the sky sideways until the drawn sun or moon lies over the real one."),
        QStringLiteral("Screenshots keep the camera picture behind the paths, and the screen can be recorded."),
        QStringLiteral("Details opens the day's full solar or lunar ephemeris."),
    };
    std::vector<QLabel*> bullets;
    for (const QString& item : items) {
        QLabel* bullet = whatsNewLabel(QStringLiteral("\u2022  ") + item,
                                       Fonts::font(QStringLiteral("AvenirNext-Medium"), 15), Qt::white, panel);
        // Bullets are aligned left, overriding the centred alignment the helper sets.
        bullet->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        bullets.push_back(bullet);
    }
    auto* done = new TRDesignableButton(QStringLiteral("Continue"), panel);
    done->setObjectName(QStringLiteral("WhatsNewDoneButton"));
    done->setTitleFont(Fonts::font(QStringLiteral("AvenirNext-DemiBold"), 18));
    done->setTitleColor(Qt::white);
    done->setBackgroundColor(colorWithHex(TRPalette::kBlue));
    done->setCornerRadius(10);
    done->setMinimumHeight(48);
    // Continue calls dismiss, so the same route closes the popup as a tap outside or Esc.
    QObject::connect(done, &Button::clicked, popup, &TRPopupViewController::dismiss);
    layout->addWidget(title);
    layout->addWidget(body);
    for (QLabel* bullet : bullets)
        layout->addWidget(bullet);
    // The cast holds because PopupPanel installs a QVBoxLayout as the layout of the content view.
    static_cast<QVBoxLayout*>(layout)->addSpacing(8);
    layout->addWidget(done);
    return popup;
}

} // namespace

// Registers makeWhatsNewPopup as the factory for the what's-new scene of the main storyboard when
// the program's statics are initialised.
const SceneRegistrar whatsNewRegistrar(kStoryboardMain, kSceneWhatsNewViewController, &makeWhatsNewPopup);

} // namespace tarvo
