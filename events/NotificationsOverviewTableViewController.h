#pragma once
// The reminders overview: every reminder type in two collapsible sections, solar (13 types) and
// lunar (9), each row with a bell that is lit while the reminder is on and the reminder's summary.
// A tap on a type's row opens its sign-up popup; a tap on a section's header folds it.
#include "platform/ui/ViewController.h"

#include <QPointer>
#include <array>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace tarvo {

class NotificationsOverviewTableViewController : public ViewController {
    Q_OBJECT
public:
    static constexpr int kSolarSection = 0;
    static constexpr int kLunarSection = 1;
    static constexpr int kHeaderRowHeight = 56;
    static constexpr int kTypeRowHeight = 64;

    explicit NotificationsOverviewTableViewController(QWidget* parent = nullptr);
    ~NotificationsOverviewTableViewController() override;

    bool collapseSolarSection() const { return collapseSolarSection_; }
    bool collapseLunarSection() const { return collapseLunarSection_; }

    // Bells and summaries from the stored preferences.
    void updateUIForCurrentPreferences();
    // The bell and the summary of a type; nullptr outside 0 to 21.
    QLabel* iconViewForNotificationType(long type) const;
    QLabel* summaryLabelForNotificationType(long type) const;
    QLabel* solarChevron() const { return solarChevron_; }
    QLabel* lunarChevron() const { return lunarChevron_; }
    // The asset name each bell and chevron shows.
    QString imageNameOf(const QLabel* view) const;

    // Sections: 0 solar (header and rows 1 to 13 for types 0 to 12), 1 lunar (header, rows 1 to 9
    // for types 13 to 21).
    int numberOfRowsInSection(int section) const;
    int heightForRow(int section, int row) const;
    void didSelectRow(int section, int row);
    // The type of a row (-1 for a header or a row that does not exist).
    static long notificationTypeForRow(int section, int row);
    // The row widget (for taps and pictures); nullptr when there is none.
    QWidget* rowWidget(int section, int row) const;
    // The keys of a focused row besides Return and Space: Down/Up/Home/End move between the shown
    // rows, Right opens a section (or enters it), Left closes it (or goes back to its header).
    bool rowKeyPressed(int section, int row, int key);
    void focusRow(int section, int row);
    // Says that enabled reminders wait for a position (shown only then).
    QLabel* noLocationBanner() const { return noLocationBanner_; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void initialize();
    void setImage(QLabel* view, const char* name);
    void applyRowHeights();
    QWidget* makeHeaderRow(int section, const QString& title, QLabel** chevron);
    QWidget* makeTypeRow(long type);

    bool collapseSolarSection_ = true;
    bool collapseLunarSection_ = true;
    QLabel* solarChevron_ = nullptr;
    QLabel* lunarChevron_ = nullptr;
    std::array<QLabel*, 22> iconViews_{};
    std::array<QLabel*, 22> summaryLabels_{};
    std::array<QWidget*, 14> solarRows_{};
    std::array<QWidget*, 10> lunarRows_{};
    QLabel* noLocationBanner_ = nullptr;
    QScrollArea* scrollArea_ = nullptr;
};

// The reminders module: a bar with the menu button and the title over the overview table.
// Scene "NotificationsOverviewContainerVC".
class NotificationsOverviewContainerViewController : public ViewController {
    Q_OBJECT
public:
    explicit NotificationsOverviewContainerViewController(QWidget* parent = nullptr);
    NotificationsOverviewTableViewController* tableViewController() const { return table_; }

protected:
    void viewDidLoad() override;

private:
    NotificationsOverviewTableViewController* table_ = nullptr;
};

} // namespace tarvo
