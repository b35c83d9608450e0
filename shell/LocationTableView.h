#pragma once
// The list of the location screens: one column of rows made by a data source, chosen by a tap or
// Return, with an optional delete action per row (swipe the row to the left, or press Delete or
// Backspace on the current row). Rows are separated by thin lines; no lines follow the last row.
// Rows are made as they come into view (a screenful and a little more at first, more as the list
// is scrolled, or when a row is asked for), so a long list opens as fast as a short one.
// Each row carries its cell's label texts as its accessible name, and the row that Up/Down move to
// is announced to assistive technology.
#include <QColor>
#include <QPointer>
#include <QScrollArea>
#include <functional>
#include <vector>

namespace tarvo {

class Button;
class LocationLabel;
class LocationTableRow;

class LocationTableView : public QScrollArea {
    Q_OBJECT
public:
    using RowCount = std::function<int()>;
    using CellForRow = std::function<QWidget*(int row)>; // a new cell, owned by the table from then on

    static constexpr int kDeleteButtonWidth = 88;

    explicit LocationTableView(QWidget* parent = nullptr);
    ~LocationTableView() override;

    void setDataSource(RowCount rowCount, CellForRow cellForRow);
    // Asks the data source again for the number of rows and the rows in view.
    void reloadData();
    int numberOfRows() const { return count_; }
    // Rows made so far (the first ones; the others are made when needed).
    int numberOfRowsMade() const { return static_cast<int>(rows_.size()); }
    // The cell shown in a row (made now if it was not yet); nullptr for a row that does not exist.
    QWidget* cellForRow(int row) const;
    // Removes a row (fading out); the data source must already hold one row fewer.
    void deleteRow(int row, bool animated);

    bool rowsDeletable() const { return deletable_; }
    void setRowsDeletable(bool deletable);
    // Shows or hides a row's delete button, as a swipe does.
    void setDeleteRevealed(int row, bool revealed, bool animated = false);
    bool isDeleteRevealed(int row) const;
    Button* deleteButtonForRow(int row) const;

    // The row that Return chooses and Delete removes; -1 for none.
    int currentRow() const { return current_; }
    void setCurrentRow(int row);

    QColor backgroundColor() const { return background_; }
    void setBackgroundColor(const QColor& colour);
    QColor highlightColor() const { return highlight_; }
    // A text shown in the middle of an empty list (none when empty).
    void setEmptyText(const QString& text);
    LocationLabel* emptyLabel() const { return emptyLabel_; }

signals:
    void rowSelected(int row);
    void deleteRequested(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    friend class LocationTableRow;
    int indexOfRow(const LocationTableRow* row) const;
    void rowTapped(LocationTableRow* row);
    void rowDeleteTapped(LocationTableRow* row);
    void rowSwipeBegan(LocationTableRow* row);
    void refreshRows();
    LocationTableRow* makeRow(int index);
    // Makes the rows up to `row` (and none past the last).
    void makeRowsUpTo(int row) const;
    // Makes more rows while the made ones end less than a screenful below the view.
    void makeRowsInView() const;

    RowCount rowCount_;
    CellForRow cellForRow_;
    QWidget* content_ = nullptr;
    mutable std::vector<QPointer<LocationTableRow>> rows_;
    int count_ = 0;
    mutable int madeHeight_ = 0; // about how tall the rows made so far are
    LocationLabel* emptyLabel_ = nullptr;
    QColor background_;
    QColor highlight_;
    int current_ = -1;
    bool deletable_ = false;
};

} // namespace tarvo
