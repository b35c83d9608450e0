#pragma once
// A long list of places: an item view over a list model, each row a title (up to two lines) over
// a subtitle (up to three lines) painted by the view's delegate, so only the rows in view cost
// anything and nothing is made per row. A row is chosen by a tap or Return; with deletion on, a
// row's delete button is uncovered by swiping the row to the left, and Delete or Backspace (or
// "Delete" in the row's context menu, a right click) asks to delete the current row. Up and Down
// move the current row (from none: the first or the last).
//
// The model gives a row's title as Qt::DisplayRole, its subtitle as SubtitleRole and its
// accessible name as Qt::AccessibleTextRole. A model whose rows are costly to fill (a file read per
// row) answers TextsReadyRole false for a row not filled yet: its height is then estimated and
// the view fills it (asks for its title) only as it comes near the view.
#include <QColor>
#include <QListView>
#include <QMenu>
#include <QPersistentModelIndex>
#include <QPointer>

namespace tarvo {

class Button;
class LocationLabel;
class PlaceRowDelegate;

class PlaceListView : public QListView {
    Q_OBJECT
public:
    enum Role { SubtitleRole = Qt::UserRole + 1, TextsReadyRole };
    static constexpr int kDeleteButtonWidth = 88;

    explicit PlaceListView(QWidget* parent = nullptr);
    ~PlaceListView() override;

    void setModel(QAbstractItemModel* model) override;

    int numberOfRows() const;
    // The row that Return chooses and Delete removes; -1 for none.
    int currentRow() const;
    void setCurrentRow(int row);
    // A row's place in the viewport (scrolled into view first); empty for a row that does not exist.
    QRect rowRect(int row);

    bool rowsDeletable() const { return deletable_; }
    void setRowsDeletable(bool deletable);
    // Shows or hides a row's delete button, as a swipe does (one row shows it at a time).
    void setDeleteRevealed(int row, bool revealed, bool animated = false);
    bool isDeleteRevealed(int row) const;
    // The delete button, over the right end of the row that shows it; hidden while none does.
    Button* deleteButton() const { return deleteButton_; }

    QColor backgroundColor() const { return background_; }
    void setBackgroundColor(const QColor& colour);
    QColor highlightColor() const { return highlight_; }
    // A text shown in the middle of an empty list (none when empty).
    void setEmptyText(const QString& text);
    LocationLabel* emptyLabel() const { return emptyLabel_; }

    // The lines a row's title (Qt::DisplayRole) or subtitle (SubtitleRole) is drawn in at the list's
    // width, the last one elided when the text does not fit.
    QStringList displayedLines(int row, int role) const;

    // For the delegate: whether a row is drawn highlighted, and how far it is pushed to the left.
    bool isRowHighlighted(int row) const;
    double rowOffset(int row) const;

    // The context menu open over a row ("Open", and "Delete" with deletion on), if any.
    QMenu* contextMenu() const { return contextMenu_; }

signals:
    void rowSelected(int row);
    void deleteRequested(int row);

protected:
    void doItemsLayout() override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;

private:
    // Fills the rows from the top of the view down to two screenfuls below it; true when one was
    // filled (its height may differ from the estimate).
    bool fillRowsNearView();
    void setOffset(double offset);
    void placeDeleteButton();
    void refreshEmptyLabel();
    void afterRowsRemoved(int start);

    PlaceRowDelegate* delegate_ = nullptr;
    Button* deleteButton_ = nullptr;
    LocationLabel* emptyLabel_ = nullptr;
    QColor background_;
    QColor highlight_;
    bool deletable_ = false;

    QPersistentModelIndex revealed_; // the row whose delete button shows or is being swiped
    bool revealedOpen_ = false;      // its button shows (it is not only being swiped)
    double offset_ = 0.0;            // how far that row is pushed to the left (negative)
    int revealRun_ = 0;              // the reveal animation that may still move the row
    QPersistentModelIndex pressed_;
    QPointF pressPos_;
    double pressOffset_ = 0.0;
    bool swiping_ = false;
    bool pressHighlight_ = false;
    bool currentRemoved_ = false;
    QPointer<QMenu> contextMenu_;
};

} // namespace tarvo
