#pragma once
// The place search: a search field over a list of place completions that follows the typed text.
// Choosing a completion, or Return in the field, searches for the place and makes the best match
// the selected place.
#include "platform/system/Geocoder.h"
#include "platform/ui/ViewController.h"
#include "shell/LocationSearchService.h"

#include <QPointer>
#include <map>
#include <memory>
#include <vector>

class QLabel;

namespace tarvo {

class Button;
class LocationActivityIndicator;
class LocationTableView;
class TextField;

// Shown instead of the list when the typed text matches no place (search is offline: the places
// come with the program).
inline constexpr const char* kLocationSearchNoMatchTitle = "No places found";
inline constexpr const char* kLocationSearchNoMatchMessage =
    "No town of the places stored with Tarvo matches this text. Check the spelling, try a larger town "
    "nearby, or enter the place's coordinates.";
inline constexpr const char* kLocationSearchEnterCoordinates = "Enter Coordinates";

inline constexpr const char* kLocationSearchErrorMessage =
    "There was an error performing your search. Please check your internet connection and try again.";

class LocationSearchTableViewController : public ViewController {
    Q_OBJECT
public:
    explicit LocationSearchTableViewController(QWidget* parent = nullptr);
    ~LocationSearchTableViewController() override;

    TextField* searchBar() const { return searchBar_; }
    Button* clearButton() const { return clearButton_; }
    Button* cancelButton() const { return cancelButton_; }
    LocationTableView* tableView() const { return tableView_; }
    // The no-match notice and its button to coordinate entry.
    QWidget* noResultsView() const { return noResultsView_; }
    Button* enterCoordinatesButton() const { return enterCoordinatesButton_; }
    const std::vector<PlaceSearchCompletion>& searchCompletions() const { return searchCompletions_; }
    // The indicators of the searches still running.
    std::vector<LocationActivityIndicator*> runningIndicators() const;

    int numberOfSectionsInTableView() const { return 1; }
    int tableViewNumberOfRowsInSection(int section) const;
    QWidget* tableViewCellForRowAtIndexPath(int row);
    void tableViewDidSelectRowAtIndexPath(int row);

    void searchBarCancelButtonClicked();
    void searchBarTextDidChange(const QString& text);
    void searchBarSearchButtonClicked();

    void completerDidUpdateResults(const std::vector<PlaceSearchCompletion>& results);
    void completerDidFailWithError(const PlatformError& error);

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    void startSearch(const LocationSearchService::Request& request);
    void searchDidFinish(int searchId, std::vector<std::shared_ptr<Placemark>> placemarks,
                         std::optional<PlatformError> error);
    void showSearchError();
    // Shows the no-match notice in place of the list when `shown`.
    void showNoResults(bool shown);
    void openCoordinateEntry();

    QWidget* searchBarArea_ = nullptr;
    TextField* searchBar_ = nullptr;
    QLabel* searchIcon_ = nullptr;
    Button* clearButton_ = nullptr;
    Button* cancelButton_ = nullptr;
    LocationTableView* tableView_ = nullptr;
    QWidget* noResultsView_ = nullptr;
    Button* enterCoordinatesButton_ = nullptr;
    std::unique_ptr<LocationSearchService> searchCompleter_;
    std::vector<PlaceSearchCompletion> searchCompletions_;
    std::map<int, QPointer<LocationActivityIndicator>> indicators_;
    int nextSearchId_ = 1;
};

} // namespace tarvo
