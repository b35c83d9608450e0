#pragma once
// A long list in sections, as a phone's plain table view: rows of one height made by a data source
// from reusable cells, only the rows in view exist as widgets (a cell leaving the view goes back to
// the pool of its identifier), section headers stay pinned at the top while their section scrolls
// under them, and an optional section index down the right edge jumps to a section.
//
// Scrolling: the wheel, dragging with the mouse and the scroll bar. The keys move a current row
// (ringed while the table has the focus, kept in view): Up/Down a row, Page Up/Page Down a screen,
// Home/End the first and last; Return, Enter or Space reach the delegate with it as a tap does. A
// tap on a row (press and release without dragging) reaches the delegate and becomes the current
// row. Mouse events of the viewport arrive in viewport coordinates. Each cell shown carries the
// accessible name the data source gives its row, and the row the keys move to is announced to
// assistive technology as the focused object.
#include <QColor>
#include <QPointer>
#include <QAbstractScrollArea>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

namespace tarvo {

class SectionedTableView;
class Storyboard;

struct IndexPath {
    int section = 0;
    int row = 0;
    auto operator<=>(const IndexPath&) const = default;
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(SectionedTableView* tableView) {
        Q_UNUSED(tableView);
        return 1;
    }
    virtual int tableViewNumberOfRowsInSection(SectionedTableView* tableView, int section) = 0;
    // The filled cell of a row, normally from tableView->dequeueReusableCellWithIdentifier.
    virtual QWidget* tableViewCellForRowAtIndexPath(SectionedTableView* tableView, IndexPath indexPath) = 0;
    // Titles of the section index (none: no index).
    virtual QStringList sectionIndexTitlesForTableView(SectionedTableView* tableView) {
        Q_UNUSED(tableView);
        return {};
    }
    // What assistive technology reads for a row; by default the texts of the cell's labels.
    virtual QString tableViewAccessibleNameForRowAtIndexPath(SectionedTableView* tableView, IndexPath indexPath,
                                                             const QWidget* cell);
    // The section an index title leads to.
    virtual int tableViewSectionForSectionIndexTitle(SectionedTableView* tableView, const QString& title, int index) {
        Q_UNUSED(tableView);
        Q_UNUSED(title);
        return index;
    }
};

class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;
    // A new header view of a section (owned by the table from then on; asked again after a reload).
    virtual QWidget* tableViewViewForHeaderInSection(SectionedTableView* tableView, int section) {
        Q_UNUSED(tableView);
        Q_UNUSED(section);
        return nullptr;
    }
    virtual int tableViewHeightForHeaderInSection(SectionedTableView* tableView, int section) {
        Q_UNUSED(tableView);
        Q_UNUSED(section);
        return 0;
    }
    virtual void tableViewDidSelectRowAtIndexPath(SectionedTableView* tableView, IndexPath indexPath) {
        Q_UNUSED(tableView);
        Q_UNUSED(indexPath);
    }
};

class SectionIndexView;

class SectionedTableView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kSectionIndexWidth = 22;

    explicit SectionedTableView(QWidget* parent = nullptr);
    ~SectionedTableView() override;

    // Neither is owned; both are usually the screen that holds the table.
    void setDataSource(TableViewDataSource* dataSource) { dataSource_ = dataSource; }
    void setDelegate(TableViewDelegate* delegate) { delegate_ = delegate; }
    // Where new cells are made from (by cell identifier).
    void setCellStoryboard(Storyboard* storyboard) { storyboard_ = storyboard; }

    int rowHeight() const { return rowHeight_; }
    void setRowHeight(int height);

    // A cell of that identifier: one that left the view, else a new one from the storyboard;
    // nullptr (logged) for an unknown identifier.
    QWidget* dequeueReusableCellWithIdentifier(const QString& identifier);
    // The identifier a cell was dequeued with.
    static QString reuseIdentifierOfCell(const QWidget* cell);

    // Asks the data source and the delegate again for everything; the scroll position is kept.
    void reloadData();

    int numberOfSections() const { return static_cast<int>(sections_.size()); }
    int numberOfRowsInSection(int section) const;
    // The cell shown for a row, nullptr when the row is not in view.
    QWidget* cellForRowAtIndexPath(IndexPath indexPath) const;
    std::vector<IndexPath> indexPathsForVisibleRows() const;
    // The row under a point of the viewport; section -1 when none.
    IndexPath indexPathForRowAtPoint(QPoint viewportPoint) const;
    // A row's place in content coordinates (0 = top of the first section's header).
    QRect rectForRowAtIndexPath(IndexPath indexPath) const;
    // The header shown for a section, nullptr when not made yet.
    QWidget* headerViewForSection(int section) const;

    int contentOffset() const;
    void setContentOffset(int y);
    int contentHeight() const { return contentHeight_; }
    // Scrolls so the row stands at the top, just under its section's pinned header.
    void scrollToRowAtIndexPathAtTop(IndexPath indexPath);
    // The row that stands at the top under the pinned header.
    IndexPath topIndexPath() const;

    // The row the keys act on: none until a key or a tap picks one (the first key starts at the row
    // at the top). Setting it scrolls it into view.
    std::optional<IndexPath> currentIndexPath() const { return current_; }
    void setCurrentIndexPath(IndexPath indexPath);
    // Where the current row's ring is drawn (viewport coordinates); empty when it is not shown.
    QRect currentRingRect() const;

    void selectRowAtIndexPath(IndexPath indexPath);
    void deselectRowAtIndexPath(IndexPath indexPath);
    std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }

    // The index down the right edge; text, background and the background while touched.
    SectionIndexView* sectionIndexView() const { return index_; }
    void setSectionIndexColor(const QColor& color);
    void setSectionIndexBackgroundColor(const QColor& color);
    void setSectionIndexTrackingBackgroundColor(const QColor& color);
    // Goes to the section of an index title, as a touch on it does.
    void jumpToSectionIndex(int index);

    QColor backgroundColor() const { return background_; }
    void setBackgroundColor(const QColor& color);
    QColor selectionColor() const { return selectionColor_; }
    void setSelectionColor(const QColor& color) { selectionColor_ = color; }

protected:
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Section {
        int top = 0; // content y of the header
        int headerHeight = 0;
        int rows = 0;
        QPointer<QWidget> header;
        bool headerAsked = false;
    };
    int rowsTop(int section) const { return sections_[section].top + sections_[section].headerHeight; }
    bool validIndexPath(IndexPath p) const;
    void rebuildGeometry();
    void layoutVisible();
    void enqueue(QWidget* cell);
    void placeSelection();
    void placeCurrentRing();
    void updateScrollRange();
    // The row `steps` rows after `from` through all sections (clamped to the first and last).
    IndexPath rowAfter(IndexPath from, int steps) const;

    TableViewDataSource* dataSource_ = nullptr;
    TableViewDelegate* delegate_ = nullptr;
    Storyboard* storyboard_ = nullptr;
    int rowHeight_ = 44;
    int contentHeight_ = 0;
    std::vector<Section> sections_;
    std::map<IndexPath, QPointer<QWidget>> visible_;
    std::map<QString, std::vector<QPointer<QWidget>>> reusable_;
    SectionIndexView* index_ = nullptr;
    QWidget* selectionOverlay_ = nullptr;
    std::optional<IndexPath> selected_;
    std::optional<IndexPath> current_;
    QWidget* currentRing_ = nullptr;
    QColor background_;
    QColor selectionColor_{255, 255, 255, 40};
    // Mouse: a press becomes a drag once it moves further than a few points.
    QPoint pressPos_;
    int pressOffset_ = 0;
    bool pressed_ = false;
    bool dragging_ = false;
};

// The index strip: titles spread evenly down the edge; pressing or dragging over it jumps.
class SectionIndexView : public QWidget {
    Q_OBJECT
public:
    explicit SectionIndexView(SectionedTableView* table);
    QStringList titles() const { return titles_; }
    void setTitles(const QStringList& titles);
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    void setBackgroundColor(const QColor& color);
    void setTrackingBackgroundColor(const QColor& color);
    bool isTracking() const { return tracking_; }
    // The title index at a y of the strip (clamped); -1 without titles.
    int indexAtY(int y) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRectF titlesRect() const;
    SectionedTableView* table_;
    QStringList titles_;
    QColor color_ = Qt::white;
    QColor background_ = Qt::transparent;
    QColor tracking_background_ = Qt::transparent;
    bool tracking_ = false;
    int last_ = -1;
};

} // namespace tarvo
