/*
 * Runs the place search screen. Each edit in the search field sends a fragment to a
 * LocationSearchService completer, whose completions fill the table. Choosing a row, or pressing
 * Return, starts a search; each search gets its own activity indicator keyed by an increasing id.
 * When a search finishes, the first placemark becomes the selected location and the screen
 * dismisses itself. No match shows a notice with a coordinate-entry button, and a failed search
 * raises an alert. Every asynchronous callback captures a QPointer, so results that arrive after
 * the screen is destroyed are dropped.
 */
#include "shell/LocationSearchTableViewController.h"

#include "platform/assets/AssetCatalog.h"
#include "platform/assets/AssetNames.h"
#include "platform/system/AlertPresenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextField.h"
#include "services/TRAnalytics.h"
#include "services/TRLocation.h"
#include "services/TRLocationManager.h"
#include "shell/CoordinateEntryViewController.h"
#include "shell/LocationActivityIndicator.h"
#include "shell/LocationLabel.h"
#include "shell/LocationListScreen.h"
#include "shell/LocationScreenServices.h"
#include "shell/LocationSearchTableViewCell.h"
#include "shell/LocationTableView.h"

#include <QAction>
#include <QLabel>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace tarvo {

TARVO_REGISTER_SCENE(kStoryboardMain, kSceneLocationSearchTableViewController, LocationSearchTableViewController);

namespace {
// Fixed height of the row holding the search field and the Cancel button.
constexpr int kSearchBarHeight = 58;
} // namespace

LocationSearchTableViewController::LocationSearchTableViewController(QWidget* parent) : ViewController(parent) {
    buildLayout();
}

LocationSearchTableViewController::~LocationSearchTableViewController() = default;

namespace {
constexpr int kSearchGlyph = 20; // points
constexpr int kClearGlyph = 16;
// Side of the square tap area for the clear button, larger than its 16-point glyph.
constexpr int kClearHit = 30;
} // namespace

// The column holds the search bar, the table and the no-results notice in that order; the table
// and the notice share the space below the bar, and showNoResults shows only one of them.
void LocationSearchTableViewController::buildLayout() {
    auto* layout = locationlist::makeScreenColumn(this, QStringLiteral("LocationSearchTableViewController"));

    searchBarArea_ = new QWidget(this);
    searchBarArea_->setObjectName(QStringLiteral("searchBarArea"));
    searchBarArea_->setFixedHeight(kSearchBarHeight);
    auto* bar = new QHBoxLayout(searchBarArea_);
    bar->setContentsMargins(12, 10, 6, 10);
    bar->setSpacing(6);

    searchBar_ = new TextField(searchBarArea_);
    searchBar_->setObjectName(QStringLiteral("searchBar"));
    searchBar_->setPlaceholderText(QStringLiteral("Search for a place"));
    searchBar_->setFont(Fonts::font(QStringLiteral("AvenirNext-Medium"), 17));
    searchBar_->setStyleSheet(
        QStringLiteral("QLineEdit { background: #1F3B58; color: white; border: none; border-radius: 10px;"
                       " padding: 0; selection-background-color: #2486F8; }"));
    // The magnifier and the clear button are our own glyphs, laid inside the field's margins, so
    // they keep the app's stroke and size and the clear button shows at every width.
    searchIcon_ = new QLabel(searchBar_);
    searchIcon_->setObjectName(QStringLiteral("searchIcon"));
    searchIcon_->setPixmap(AssetCatalog::icon(kImageSearchWhite).pixmap(QSize(kSearchGlyph, kSearchGlyph)));
    searchIcon_->setAttribute(Qt::WA_TransparentForMouseEvents);
    clearButton_ = new Button(searchBar_);
    clearButton_->setObjectName(QStringLiteral("clearButton"));
    clearButton_->setAccessibleName(QStringLiteral("Clear"));
    clearButton_->setImage(AssetCatalog::icon(kImageCloseWhite), Button::ControlState::Normal,
                           QSizeF(kClearGlyph, kClearGlyph));
    // Hidden until the field has text; the textChanged handler keeps its visibility matched to the
    // text.
    clearButton_->hide();
    connect(clearButton_, &QAbstractButton::clicked, this, [this] {
        // Clearing emits textChanged, which hides this button again and sends an empty fragment to
        // the completer.
        searchBar_->clear();
        searchBar_->becomeFirstResponder();
    });
    // The margins keep text clear of both glyphs. The left one is 20 + 14 = 34, past the magnifier
    // placed at x 10 to 30. The right one is 30 + 4 = 34, the width that eventFilter gives the
    // clear button at the right edge.
    searchBar_->setTextMargins(kSearchGlyph + 14, 0, kClearHit + 4, 0);
    QPalette fieldPalette = searchBar_->palette();
    fieldPalette.setColor(QPalette::PlaceholderText, QColor(0xBE, 0xBE, 0xBE));
    fieldPalette.setColor(QPalette::Text, Qt::white);
    searchBar_->setPalette(fieldPalette);
    searchBar_->setMinimumHeight(38);
    // The filter positions both glyphs whenever the field is resized or shown, and handles Down
    // and Escape typed in the field.
    searchBar_->installEventFilter(this);
    connect(searchBar_, &QLineEdit::textChanged, this, [this](const QString& text) {
        clearButton_->setVisible(!text.isEmpty());
        searchBarTextDidChange(text);
    });
    connect(searchBar_, &QLineEdit::returnPressed, this, [this] { searchBarSearchButtonClicked(); });
    bar->addWidget(searchBar_, 1);

    cancelButton_ = new Button(QStringLiteral("Cancel"), searchBarArea_);
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    cancelButton_->setTitleFont(Fonts::font(QStringLiteral("AvenirNext-DemiBold"), 17));
    cancelButton_->setFixedWidth(80);
    connect(cancelButton_, &QAbstractButton::clicked, this, [this] { searchBarCancelButtonClicked(); });
    bar->addWidget(cancelButton_);
    layout->addWidget(searchBarArea_);

    // The table pulls its data through these callbacks: a row count, a cell per row, and a
    // selection handler.
    tableView_ = locationlist::makeTable(
        this, [this] { return tableViewNumberOfRowsInSection(0); },
        [this](int row) { return tableViewCellForRowAtIndexPath(row); },
        [this](int row) { tableViewDidSelectRowAtIndexPath(row); });
    layout->addWidget(tableView_, 1);

    noResultsView_ = new QWidget(this);
    noResultsView_->setObjectName(QStringLiteral("noResultsView"));
    auto* notice = new QVBoxLayout(noResultsView_);
    notice->setContentsMargins(28, 36, 28, 0);
    notice->setSpacing(12);
    auto* title = new QLabel(QString::fromLatin1(kLocationSearchNoMatchTitle), noResultsView_);
    title->setObjectName(QStringLiteral("noResultsTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setFont(Fonts::font(QStringLiteral("AvenirNext-DemiBold"), 20));
    title->setAlignment(Qt::AlignCenter);
    auto* message = new QLabel(QString::fromLatin1(kLocationSearchNoMatchMessage), noResultsView_);
    message->setObjectName(QStringLiteral("noResultsMessage"));
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    message->setFont(Fonts::font(QStringLiteral("AvenirNext-Medium"), 15));
    message->setAlignment(Qt::AlignCenter);
    for (auto [label, colour] : {std::pair{title, QColor(Qt::white)}, std::pair{message, QColor(0xBE, 0xBE, 0xBE)}}) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, colour);
        label->setPalette(p);
    }
    enterCoordinatesButton_ = new Button(QString::fromLatin1(kLocationSearchEnterCoordinates), noResultsView_);
    enterCoordinatesButton_->setObjectName(QStringLiteral("enterCoordinatesButton"));
    enterCoordinatesButton_->setTitleColor(Qt::white);
    enterCoordinatesButton_->setBackgroundColor(QColor(0x24, 0x86, 0xF8));
    enterCoordinatesButton_->setFixedHeight(44);
    connect(enterCoordinatesButton_, &QAbstractButton::clicked, this, [this] { openCoordinateEntry(); });
    notice->addWidget(title);
    notice->addWidget(message);
    notice->addSpacing(8);
    notice->addWidget(enterCoordinatesButton_);
    notice->addStretch(1);
    layout->addWidget(noResultsView_, 1);
    // Hidden at first; completerDidUpdateResults and searchDidFinish decide when it shows.
    noResultsView_->hide();
}

void LocationSearchTableViewController::showNoResults(bool shown) {
    noResultsView_->setVisible(shown);
    tableView_->setVisible(!shown);
}

void LocationSearchTableViewController::openCoordinateEntry() {
    // The presenter and storyboard are taken before dismissal because the entry screen is
    // presented from the screen below this one, inside the dismissal's completion; the presenter's
    // QPointer turns null if it is destroyed first.
    QPointer<ViewController> presenter = presentingViewController();
    Storyboard* board = storyboard();
    searchBar_->resignFirstResponder();
    dismissViewControllerAnimated(false, [presenter, board] {
        if (!presenter || !board)
            return;
        if (auto* entry = board->instantiate<CoordinateEntryViewController>(kSceneCoordinateEntryViewController))
            entry->presentFromViewController(presenter, true);
    });
}

void LocationSearchTableViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    tableView_->setBackgroundColor(locationlist::tableBackground());
    searchBar_->becomeFirstResponder();
    // The service is created only here, so startSearch returns early for a screen that has not
    // loaded yet.
    searchCompleter_ = LocationSearchService::make();
    QPointer<LocationSearchTableViewController> self(this);
    searchCompleter_->setCompleterHandlers(
        [self](const std::vector<PlaceSearchCompletion>& results) {
            if (self)
                self->completerDidUpdateResults(results);
        },
        [self](const PlatformError& error) {
            if (self)
                self->completerDidFailWithError(error);
        });
    searchCompletions_.clear();
    tableView_->reloadData();
}

void LocationSearchTableViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    // The presentation focuses the screen itself; the keyboard belongs in the field.
    if (searchCompletions_.empty() && indicators_.empty())
        searchBar_->becomeFirstResponder();
}

int LocationSearchTableViewController::tableViewNumberOfRowsInSection(int) const {
    return static_cast<int>(searchCompletions_.size());
}

QWidget* LocationSearchTableViewController::tableViewCellForRowAtIndexPath(int row) {
    // A reused cell from the storyboard is preferred over a new one. A row outside the list gets a
    // cell with its labels left as they are.
    auto* cell = qobject_cast<LocationSearchTableViewCell*>(
        storyboard()->dequeueReusableCellWithIdentifier(QString::fromLatin1(kCellSearchCompletion)));
    if (!cell)
        cell = new LocationSearchTableViewCell;
    if (row >= 0 && row < static_cast<int>(searchCompletions_.size())) {
        const auto& completion = searchCompletions_[static_cast<std::size_t>(row)];
        cell->addressLineOneLabel()->setText(QString::fromStdString(completion.title));
        cell->addressLineTwoLabel()->setText(QString::fromStdString(completion.subtitle));
    }
    return cell;
}

void LocationSearchTableViewController::tableViewDidSelectRowAtIndexPath(int row) {
    // Out-of-range rows are ignored, for example a selection that arrives after the list was
    // cleared.
    if (row < 0 || row >= static_cast<int>(searchCompletions_.size()))
        return;
    LocationSearchService::Request request;
    request.completion = searchCompletions_[static_cast<std::size_t>(row)];
    startSearch(request);
}

void LocationSearchTableViewController::searchBarCancelButtonClicked() {
    searchBar_->resignFirstResponder();
    dismissViewControllerAnimated(true);
}

void LocationSearchTableViewController::searchBarTextDidChange(const QString& text) {
    if (searchCompleter_)
        searchCompleter_->setQueryFragment(text.toStdString());
}

void LocationSearchTableViewController::searchBarSearchButtonClicked() {
    LocationSearchService::Request request;
    request.naturalLanguageQuery = searchBar_->text().toStdString();
    startSearch(request);
}

void LocationSearchTableViewController::completerDidUpdateResults(const std::vector<PlaceSearchCompletion>& results) {
    searchCompletions_ = results;
    tableView_->reloadData();
    // The notice appears only for an empty answer to non-blank text. For a field holding "  ", the
    // trimmed text is empty, so the empty table shows instead of the notice.
    showNoResults(results.empty() && !searchBar_->text().trimmed().isEmpty());
}

void LocationSearchTableViewController::completerDidFailWithError(const PlatformError&) {
    // The list keeps the last results.
}

// Collects the indicators that are still animating; null entries and stopped ones are skipped.
std::vector<LocationActivityIndicator*> LocationSearchTableViewController::runningIndicators() const {
    std::vector<LocationActivityIndicator*> running;
    for (const auto& [id, indicator] : indicators_)
        if (indicator && indicator->isAnimating())
            running.push_back(indicator);
    return running;
}

void LocationSearchTableViewController::startSearch(const LocationSearchService::Request& request) {
    if (!searchCompleter_)
        return; // not loaded yet
    // Starting a search clears the list and hides the notice, so only the spinner shows while it
    // runs.
    searchBar_->resignFirstResponder();
    searchCompletions_.clear();
    tableView_->reloadData();
    showNoResults(false);

    auto* indicator = new LocationActivityIndicator(this);
    indicator->centreInParent();
    indicator->startAnimating();
    // Each search gets a fresh id, so overlapping searches each stop and delete only their own
    // indicator.
    const int searchId = nextSearchId_++;
    indicators_[searchId] = indicator;

    QPointer<LocationSearchTableViewController> self(this);
    searchCompleter_->startSearch(request, [self, searchId](std::vector<std::shared_ptr<Placemark>> placemarks,
                                                            std::optional<PlatformError> error) {
        if (self)
            self->searchDidFinish(searchId, std::move(placemarks), std::move(error));
    });
}

void LocationSearchTableViewController::searchDidFinish(int searchId,
                                                        std::vector<std::shared_ptr<Placemark>> placemarks,
                                                        std::optional<PlatformError> error) {
    // The indicator goes whatever the outcome; an id that is no longer in the map is simply
    // skipped.
    if (auto it = indicators_.find(searchId); it != indicators_.end()) {
        if (it->second) {
            it->second->stopAnimating();
            it->second->deleteLater();
        }
        indicators_.erase(it);
    }
    // A response without a usable place is reported like a failed search.
    std::shared_ptr<TRLocation> place;
    // Only the first placemark, the best match, is used; an error, an empty list or a null first
    // entry leaves place empty.
    if (!error && !placemarks.empty() && placemarks.front())
        place = TRLocation::initWithPlacemark(placemarks.front());
    if (!place) {
        // No match is said as such however it comes (an empty answer, or the gazetteer's "no result"
        // error); only a search that failed gets the alert, and a cancelled one nothing.
        const bool noMatch = !error || error->code == GeocoderErrorNoResult;
        if (noMatch)
            showNoResults(true);
        else if (error->code != GeocoderErrorCanceled)
            showSearchError();
        return;
    }
    TRAnalytics::logEvent("User_searched_for_location");
    place->refreshPlacemark();
    // The refreshed place is handed to the location manager as the selection before this screen
    // dismisses itself.
    LocationScreenServices::locationManager().setSelectedLocation(place);
    dismissViewControllerAnimated(true);
}

void LocationSearchTableViewController::showSearchError() {
    Alert alert;
    alert.message = kLocationSearchErrorMessage;
    // A single cancel-style action is the only way to close the alert.
    alert.addAction("Okay", AlertActionStyle::Cancel);
    AlertPresenter::shared().present(std::move(alert));
}

void LocationSearchTableViewController::keyPressEvent(QKeyEvent* event) {
    // Escape anywhere on the screen does what Cancel does.
    if (event->key() == Qt::Key_Escape) {
        searchBarCancelButtonClicked();
        return;
    }
    ViewController::keyPressEvent(event);
}

bool LocationSearchTableViewController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == searchBar_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        const int h = searchBar_->height();
        // Both glyphs are centred vertically. For a 38-point-high field, the magnifier's y is (38
        // - 20) / 2 = 9 and the clear button's is (38 - 30) / 2 = 4, placed at x width - 34.
        searchIcon_->setGeometry(10, (h - kSearchGlyph) / 2, kSearchGlyph, kSearchGlyph);
        clearButton_->setGeometry(searchBar_->width() - kClearHit - 4, (h - kClearHit) / 2, kClearHit, kClearHit);
    }
    // Down from the field moves into the list, so a completion can be chosen with the keyboard.
    if (watched == searchBar_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Down moves focus to the first row only when the table has rows; otherwise the key goes
        // to the field as usual.
        if (key->key() == Qt::Key_Down && tableView_->numberOfRows() > 0) {
            tableView_->setFocus(Qt::TabFocusReason);
            tableView_->setCurrentRow(0);
            return true;
        }
        // Escape is caught here as well because the field holds the focus while the user types.
        if (key->key() == Qt::Key_Escape) {
            searchBarCancelButtonClicked();
            return true;
        }
    }
    return ViewController::eventFilter(watched, event);
}

} // namespace tarvo
