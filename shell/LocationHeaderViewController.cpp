/*
 * Draws the header strip of the module screens and keeps it in step with the selected place. A
 * menu button sits on the left, a place button fills the rest and holds the city and address
 * labels, and an arrow on the right shows whether the place follows a real position.
 * selectedPlace_ follows the location manager and refills the labels whenever the selection or its
 * details change. A separate observation of trackUserLocation relights the arrow. Tapping the
 * place button opens the location popup from the embedding screen.
 */
#include "shell/LocationHeaderViewController.h"

#include "platform/assets/AssetCatalog.h"
#include "platform/assets/AssetNames.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/WalkthroughOverlay.h"
#include "services/TRAnalytics.h"
#include "services/TRLocation.h"
#include "services/TRLocationManager.h"
#include "shell/LocationLabel.h"
#include "shell/LocationPopupViewController.h"
#include "shell/LocationScreenServices.h"
#include "shell/LocationTexts.h"
#include "shell/ScreenHeaderButtons.h"
#include "shell/CustomWalkthroughView.h"

#include <QPainter>
#include <QPointer>

namespace tarvo {

// The header is embedded in module screens through the segue; its scene is named after its class.
TARVO_REGISTER_SCENE(kStoryboardMain, "LocationHeaderViewController", LocationHeaderViewController);
TARVO_REGISTER_SEGUE(kStoryboardMain, kSegueEmbedHeader, "LocationHeaderViewController", SegueKind::Embed);

namespace {
constexpr int kArrowSize = 22;
const QColor kSecondaryText(0xBE, 0xBE, 0xBE);
} // namespace

LocationHeaderViewController::LocationHeaderViewController(QWidget* parent) : ViewController(parent) {
    buildLayout();
    commonInit();
}

LocationHeaderViewController::~LocationHeaderViewController() = default;

void LocationHeaderViewController::commonInit() {
    // The tracking callback checks this guarded pointer before touching the header.
    QPointer<LocationHeaderViewController> self(this);
    const auto refill = [this](const std::shared_ptr<TRLocation>&) { repopulateFieldsForCurrentLocation(); };
    // The same refill runs when the manager's selected place changes and when the shown place's
    // details change.
    selectedPlace_.follow(LocationScreenServices::locationManager(), {refill, {}});
    selectedPlace_.setDetailsChanged(refill);
    trackObservation_ =
        LocationScreenServices::locationManager().observeTrackUserLocation([self](const PropertyChange<bool>&) {
            if (self)
                self->refreshArrow();
        });
}

void LocationHeaderViewController::buildLayout() {
    setObjectName(QStringLiteral("LocationHeader"));
    setAttribute(Qt::WA_StyledBackground, false);

    ScreenHeader::setRole(this, ScreenHeader::Role::Bar);
    revealButton_ = makeHeaderMenuButton(this);
    connect(revealButton_, &QAbstractButton::clicked, this, [this] { revealButtonPressed(); });

    locationButton_ = new Button(this);
    locationButton_->setObjectName(QStringLiteral("locationButton"));
    locationButton_->setAccessibleName(QStringLiteral("Location"));
    connect(locationButton_, &QAbstractButton::clicked, this, [this] { locationButtonPressed(); });

    // The labels are children of the place button, so their geometry is given in the button's
    // coordinates.
    cityLabel_ = new LocationLabel(locationButton_);
    cityLabel_->setObjectName(QStringLiteral("cityLabel"));
    cityLabel_->setFont(ScreenHeader::titleFont());
    ScreenHeader::setRole(cityLabel_, ScreenHeader::Role::Title);
    cityLabel_->setAlignment(Qt::AlignCenter);
    addressLabel_ = new LocationLabel(locationButton_);
    addressLabel_->setObjectName(QStringLiteral("addressLabel"));
    addressLabel_->setFont(Fonts::font(QStringLiteral("AvenirNext-Medium"), 13));
    addressLabel_->setAlignment(Qt::AlignCenter);
    for (auto* label : {cityLabel_, addressLabel_}) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, label == cityLabel_ ? QColor(Qt::white) : kSecondaryText);
        label->setPalette(p);
    }

    // The arrow only shows whether the place follows the device; taps on it reach the place button.
    locationArrowButton_ = new Button(this);
    locationArrowButton_->setObjectName(QStringLiteral("locationArrowButton"));
    locationArrowButton_->setImage(AssetCatalog::preparedIcon(kImageLocationArrowOff, QSize(kArrowSize, kArrowSize)),
                                   Button::ControlState::Normal, QSizeF(kArrowSize, kArrowSize));
    locationArrowButton_->setImage(AssetCatalog::icon(kImageLocationArrowOn), Button::ControlState::Selected,
                                   QSizeF(kArrowSize, kArrowSize));
    locationArrowButton_->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    // a sign, not a control: Tab passes it by, a screen reader names it
    locationArrowButton_->setFocusPolicy(Qt::NoFocus);
    locationArrowButton_->setAccessibleName(QStringLiteral("Follows your position"));
    ScreenHeader::setRole(locationArrowButton_, ScreenHeader::Role::Trailing);

    setMinimumHeight(44);
    layoutParts();
}

void LocationHeaderViewController::layoutParts() {
    const int w = width();
    const int h = height();
    revealButton_->setGeometry(ScreenHeader::leadingRect());
    // The place button starts after the side button and runs to the right edge, under the arrow.
    // Because the arrow ignores the mouse, a tap on the arrow reaches this button. The width is
    // clamped at 0 for a very narrow header.
    locationButton_->setGeometry(kSideButtonWidth, 0, std::max(0, w - kSideButtonWidth), h);
    locationArrowButton_->setGeometry(ScreenHeader::trailingRect(w));
    // The two lines stay in the title's room, centred on the whole strip, as one block.
    const QRect title = ScreenHeader::titleRect(w).translated(-locationButton_->x(), 0);
    const int cityHeight = cityLabel_->sizeHint().height();
    const int addressHeight = addressLabel_->sizeHint().height();
    // This centres the two lines vertically as one block. For example, with a height of 44, a city
    // line of 24 and an address line of 18, top is (44 − 42) / 2 = 1.
    const int top = (h - cityHeight - addressHeight) / 2;
    cityLabel_->setGeometry(title.x(), top, title.width(), cityHeight);
    addressLabel_->setGeometry(title.x(), top + cityHeight, title.width(), addressHeight);
}

void LocationHeaderViewController::resizeEvent(QResizeEvent* event) {
    ViewController::resizeEvent(event);
    // The layout is redone on every resize, because every part is placed from the current width
    // and height.
    layoutParts();
}

void LocationHeaderViewController::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    ScreenHeader::paintBackground(painter, rect(), background_);
}

void LocationHeaderViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    // The manager's current place is shown as soon as the view loads, without waiting for a change
    // notification.
    setSelectedLocation(LocationScreenServices::locationManager().selectedLocation());
    // Called directly because repopulating returns early when there is no place, which would leave
    // the arrow unset.
    refreshArrow();
}

void LocationHeaderViewController::refreshArrow() {
    // A simulated position is not the user's: its arrow stays unlit.
    const bool real =
        followsRealPosition(LocationScreenServices::locationManager().trackUserLocation(), selectedLocation().get());
    // The accessible name is switched along with the lit state so a screen reader matches what is
    // drawn.
    locationArrowButton_->setSelected(real);
    locationArrowButton_->setAccessibleName(real ? QStringLiteral("Follows your position")
                                                 : QStringLiteral("Does not follow a real position"));
}

void LocationHeaderViewController::revealButtonPressed() {
    LocationScreenServices::toggleSideMenu(this);
    // The menu step of the walkthrough counts as done only while a walkthrough is running.
    if (Walkthrough::isRunning())
        CustomWalkthroughView::setComplete(CustomWalkthroughView::TRHamburgerWalkthroughCompleteKey(), true);
}

void LocationHeaderViewController::locationButtonPressed() {
    TRAnalytics::logEvent("Location_header_tapped");
    auto* popup = storyboard()->instantiate<LocationPopupViewController>(kSceneLocationPopupViewController);
    // When the storyboard cannot make the popup, the tap does nothing.
    if (!popup)
        return;
    // The popup is presented from the embedding screen when there is one, otherwise from the
    // header itself.
    ViewController* presenter = parentViewController() ? parentViewController() : this;
    popup->presentFromViewController(presenter, true);
}

void LocationHeaderViewController::setSelectedLocation(std::shared_ptr<TRLocation> location) {
    selectedPlace_.show(std::move(location));
}

void LocationHeaderViewController::repopulateFieldsForCurrentLocation() {
    // With no selected place, the labels and the arrow keep what they showed before.
    if (!selectedLocation())
        return;
    refreshArrow();
    // When no header texts can be made for the place, the labels keep their previous text.
    if (auto texts = locationHeaderTexts(*selectedLocation())) {
        cityLabel_->setText(texts->cityLine);
        addressLabel_->setText(texts->addressLine);
    }
}

} // namespace tarvo
