/*
 * Keeps a vertical list of rows, each a data-source cell laid over a delete button, inside a
 * scroll area whose content layout ends in a stretch so rows stack at the top. LocationTableView
 * asks the data source for a count and makes rows only in batches: a first batch on reload, more
 * as scrolling or resizing brings the made height within two viewport heights, and single rows
 * when a caller asks for one by index. rows_[i] is always row i, because rows are appended in
 * order and a deleted row's pointer is erased at once. Each LocationTableRow turns presses into
 * taps or swipes and reports them back through the friend hooks, which update current_ and emit
 * rowSelected or deleteRequested.
 */
#include "shell/LocationTableView.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/RowAccessibility.h"
#include "shell/LocationLabel.h"
#include "shell/LocationListScreen.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace tarvo {

namespace {
constexpr double kSwipeSlop = 8.0; // points a press may move before it counts as a swipe
constexpr double kRevealSeconds = 0.2;
constexpr double kDeleteFadeSeconds = 0.25;
// Rows made at a time, and the first time (more than a screenful of the tallest rows).
constexpr int kRowsPerBatch = 16;
} // namespace

// One row: the cell on top, the delete button under its right end, a separator line at the bottom.
class LocationTableRow : public QWidget {
public:
    // The delete button is made before the cell is reparented, so the cell is stacked above it and
    // hides it until the cell slides left.
    LocationTableRow(LocationTableView* table, QWidget* cell) : QWidget(nullptr), table_(table), cell_(cell) {
        deleteButton_ = locationlist::makeDeleteButton(this);
        deleteButton_->hide();
        QObject::connect(deleteButton_, &QAbstractButton::clicked, this, [this] { table_->rowDeleteTapped(this); });
        cell_->setParent(this);
        cell_->setAutoFillBackground(true);
        separator_ = new QWidget(this);
        separator_->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        separator_->setAutoFillBackground(true);
        QPalette p = separator_->palette();
        p.setColor(QPalette::Window, locationlist::separatorColour());
        separator_->setPalette(p);
        // Rows are as tall as their cell needs at the table's width.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        refreshColours();
    }

    QWidget* cell() const { return cell_; }
    Button* deleteButton() const { return deleteButton_; }
    bool isRevealed() const { return revealed_; }

    void setShowsSeparator(bool shows) { separator_->setVisible(shows); }
    void setCurrent(bool current) {
        current_ = current;
        refreshColours();
    }

    // Revealing only takes effect while the table allows deletion. The animation's end callback
    // re-applies the final offset, so the button is hidden once a closing slide reaches 0.
    void setRevealed(bool revealed, bool animated) {
        revealed_ = revealed && table_->rowsDeletable();
        const double target = revealed_ ? -LocationTableView::kDeleteButtonWidth : 0.0;
        if (revealed_)
            deleteButton_->show();
        if (!animated) {
            setOffset(target);
            return;
        }
        const double from = offset_;
        Animation::run(
            this, kRevealSeconds, [this, from, target](double t) { setOffset(from + (target - from) * t); },
            [this] { setOffset(offset_); });
    }

    bool hasHeightForWidth() const override { return true; }
    // A row has no layout of its own, so its height is exactly the cell's height for that width,
    // or the cell's size hint when the cell has no height-for-width.
    int heightForWidth(int width) const override {
        return cell_->hasHeightForWidth() ? cell_->heightForWidth(width) : cell_->sizeHint().height();
    }
    QSize sizeHint() const override {
        // Before the row has been laid out its width is 0, so the cell's preferred width stands in
        // for the height calculation.
        const int w = width() > 0 ? width() : cell_->sizeHint().width();
        return {cell_->sizeHint().width(), heightForWidth(w)};
    }
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent*) override { layoutParts(); }

    void mousePressEvent(QMouseEvent* event) override {
        // Ignored so the press reaches the parent, such as the scroll area.
        if (event->button() != Qt::LeftButton) {
            event->ignore();
            return;
        }
        pressed_ = true;
        swiping_ = false;
        pressPos_ = event->position();
        pressOffset_ = offset_;
        // An open row shows no tap highlight, because releasing it only closes the delete button.
        if (!revealed_) {
            pressHighlight_ = true;
            refreshColours();
        }
        event->accept();
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        if (!pressed_)
            return;
        const QPointF delta = event->position() - pressPos_;
        // A swipe starts only when horizontal movement passes the slop and outweighs vertical
        // movement, so vertical drags never open the button. Example: dx -10, dy 3 starts a swipe;
        // dx -10, dy 12 does not.
        if (!swiping_ && table_->rowsDeletable() && std::fabs(delta.x()) > kSwipeSlop &&
            std::fabs(delta.x()) > std::fabs(delta.y())) {
            swiping_ = true;
            pressHighlight_ = false;
            refreshColours();
            table_->rowSwipeBegan(this);
            deleteButton_->show();
        }
        if (swiping_) {
            // The cell may be dragged past the button by half its width again, 132 points, but
            // never to the right of 0. Example: an open row at -88 dragged right by 40 sits at
            // -48.
            const double limit = LocationTableView::kDeleteButtonWidth * 1.5;
            setOffset(std::clamp(pressOffset_ + delta.x(), -limit, 0.0));
        } else if (pressHighlight_ && QLineF(event->position(), pressPos_).length() > kSwipeSlop) {
            pressHighlight_ = false; // a drag is no tap
            refreshColours();
        }
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        if (!pressed_ || event->button() != Qt::LeftButton)
            return;
        pressed_ = false;
        const bool wasTap = pressHighlight_;
        pressHighlight_ = false;
        refreshColours();
        if (swiping_) {
            swiping_ = false;
            // The row snaps open when dragged past half the button width. Example: an offset of
            // -50 opens at -88, and -30 closes to 0.
            setRevealed(offset_ < -LocationTableView::kDeleteButtonWidth / 2.0, true);
            return;
        }
        if (revealed_) {
            setRevealed(false, true);
            return;
        }
        // A tap counts only if the press never became a drag and the release falls inside the row.
        if (wasTap && rect().contains(event->position().toPoint()))
            table_->rowTapped(this);
    }

private:
    void setOffset(double offset) {
        offset_ = offset;
        if (offset_ >= 0.0 && !revealed_)
            deleteButton_->hide();
        layoutParts();
    }

    void layoutParts() {
        const int h = height();
        // The cell keeps the full row width and moves by the rounded offset. The button stays
        // fixed at the right edge underneath.
        cell_->setGeometry(static_cast<int>(std::lround(offset_)), 0, width(), h);
        deleteButton_->setGeometry(width() - LocationTableView::kDeleteButtonWidth, 0,
                                   LocationTableView::kDeleteButtonWidth, h);
        separator_->setGeometry(locationlist::kSeparatorInset, h - 1,
                                std::max(0, width() - locationlist::kSeparatorInset), 1);
        // The separator is raised over the cell so it stays visible while the cell covers the row.
        separator_->raise();
    }

    void refreshColours() {
        QPalette p = cell_->palette();
        // The press highlight and the current-row state share one colour, taken from the table at
        // each refresh.
        p.setColor(QPalette::Window,
                   (pressHighlight_ || current_) ? table_->highlightColor() : table_->backgroundColor());
        cell_->setPalette(p);
    }

    LocationTableView* table_;
    QWidget* cell_;
    Button* deleteButton_ = nullptr;
    QWidget* separator_ = nullptr;
    double offset_ = 0.0;
    double pressOffset_ = 0.0;
    QPointF pressPos_;
    bool pressed_ = false;
    bool swiping_ = false;
    bool revealed_ = false;
    bool pressHighlight_ = false;
    bool current_ = false;
};

LocationTableView::LocationTableView(QWidget* parent)
    : QScrollArea(parent), background_(0x1F, 0x3B, 0x58), highlight_(0x24, 0x86, 0xF8) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    locationlist::styleScrollBar(verticalScrollBar());
    setFocusPolicy(Qt::StrongFocus);
    content_ = new QWidget;
    auto* layout = new QVBoxLayout(content_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Rows are inserted at their index before this stretch, so a short list sits at the top rather
    // than spreading out.
    layout->addStretch(1);
    setWidget(content_);
    emptyLabel_ = locationlist::makeEmptyLabel(viewport());
    setBackgroundColor(background_);
}

LocationTableView::~LocationTableView() = default;

void LocationTableView::setBackgroundColor(const QColor& colour) {
    background_ = colour;
    for (QWidget* w : {static_cast<QWidget*>(this), viewport(), content_}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, colour);
        w->setPalette(p);
        w->setAutoFillBackground(true);
    }
    // Rows take their colours from the table in refreshColours, so each made row repaints with the
    // new background.
    for (auto& row : rows_)
        if (row)
            row->setCurrent(indexOfRow(row) == current_);
}

void LocationTableView::setDataSource(RowCount rowCount, CellForRow cellForRow) {
    rowCount_ = std::move(rowCount);
    cellForRow_ = std::move(cellForRow);
}

LocationTableRow* LocationTableView::makeRow(int index) {
    // An empty widget fills in when there is no data source or it returns no cell, so every index
    // still gets a row.
    QWidget* cell = cellForRow_ ? cellForRow_(index) : nullptr;
    if (!cell)
        cell = new QWidget;
    return new LocationTableRow(this, cell);
}

void LocationTableView::reloadData() {
    auto* layout = static_cast<QVBoxLayout*>(content_->layout());
    for (auto& row : rows_) {
        if (!row)
            continue;
        layout->removeWidget(row);
        row->hide();
        // Deletion is deferred to the event loop, so a row whose own click led to this reload is
        // not destroyed during that call.
        row->deleteLater();
    }
    rows_.clear();
    madeHeight_ = 0;
    // A negative count from the data source is treated as 0.
    count_ = rowCount_ ? std::max(0, rowCount_()) : 0;
    current_ = -1;
    // With no rows, min(0, 16) - 1 is -1 and nothing is made.
    makeRowsUpTo(std::min(count_, kRowsPerBatch) - 1);
    refreshRows();
    verticalScrollBar()->setValue(0);
}

void LocationTableView::makeRowsUpTo(int last) const {
    // Rows are made lazily from const accessors, so rows_ and madeHeight_ are mutable, and the
    // layout insertion goes through a non-const self.
    auto* self = const_cast<LocationTableView*>(this);
    auto* layout = static_cast<QVBoxLayout*>(content_->layout());
    const int first = numberOfRowsMade();
    // Rows are made only after those already made and never past count_, so calling with an index
    // already made, or -1, does nothing.
    for (int i = first; i <= last && i < count_; ++i) {
        LocationTableRow* row = self->makeRow(i);
        layout->insertWidget(i, row);
        rows_.emplace_back(row);
        row->setShowsSeparator(i < count_ - 1);
        row->setCurrent(i == current_);
        nameRow(row, accessibleTextOfCell(row->cell()));
        row->show();
        // The height is estimated at the viewport width, at least 1, before the layout runs. It
        // only decides when to make more rows.
        madeHeight_ += row->heightForWidth(std::max(1, viewport()->width()));
    }
}

void LocationTableView::makeRowsInView() const {
    // Rows are made until they reach two viewport heights below the scroll position. Example:
    // scroll value 300 and viewport 500 give 1300, so batches of 16 rows are made until their
    // heights add up to 1300 or every row exists.
    const int wanted = verticalScrollBar()->value() + 2 * std::max(1, viewport()->height());
    while (numberOfRowsMade() < count_ && madeHeight_ < wanted)
        makeRowsUpTo(numberOfRowsMade() + kRowsPerBatch - 1);
}

void LocationTableView::scrollContentsBy(int dx, int dy) {
    QScrollArea::scrollContentsBy(dx, dy);
    makeRowsInView();
}

QWidget* LocationTableView::cellForRow(int row) const {
    if (row < 0 || row >= numberOfRows())
        return nullptr;
    makeRowsUpTo(row);
    return rows_[row] ? rows_[row]->cell() : nullptr;
}

Button* LocationTableView::deleteButtonForRow(int row) const {
    if (row < 0 || row >= numberOfRows())
        return nullptr;
    makeRowsUpTo(row);
    return rows_[row] ? rows_[row]->deleteButton() : nullptr;
}

void LocationTableView::deleteRow(int row, bool animated) {
    if (row < 0 || row >= numberOfRows())
        return;
    QPointer<LocationTableRow> gone;
    // A row not yet made has no widget, so deleting it only shortens the count.
    if (row < numberOfRowsMade()) {
        gone = rows_[row];
        rows_.erase(rows_.begin() + row);
    }
    --count_;
    // The current row stays at the same index, clamped to the new last row. Example: with 5 rows,
    // deleting current row 4 makes row 3 current, and deleting the only row leaves -1.
    if (current_ == row)
        current_ = std::min(row, numberOfRows() - 1);
    else if (current_ > row)
        --current_;
    // The QPointer check skips removal if the row was destroyed before the fade ended, for example
    // by reloadData.
    auto remove = [this, gone] {
        if (!gone)
            return;
        content_->layout()->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
    };
    if (gone) {
        // The fading row is already out of rows_, so it is made deaf to the mouse while it remains
        // on screen.
        gone->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        if (animated)
            Animation::fade(gone, 0.0, kDeleteFadeSeconds, remove);
        else
            remove();
    }
    refreshRows();
}

void LocationTableView::setRowsDeletable(bool deletable) {
    deletable_ = deletable;
    // Buttons are closed without animation, since setRevealed would refuse to open them anyway.
    if (!deletable)
        for (auto& row : rows_)
            if (row)
                row->setRevealed(false, false);
}

void LocationTableView::setDeleteRevealed(int row, bool revealed, bool animated) {
    if (row < 0 || row >= numberOfRows())
        return;
    makeRowsUpTo(row);
    if (!rows_[row])
        return;
    if (revealed)
        rowSwipeBegan(rows_[row]);
    rows_[row]->setRevealed(revealed, animated);
}

bool LocationTableView::isDeleteRevealed(int row) const {
    // Rows not yet made count as closed and are not made here.
    return row >= 0 && row < numberOfRowsMade() && rows_[row] && rows_[row]->isRevealed();
}

void LocationTableView::setCurrentRow(int row) {
    current_ = (row >= 0 && row < numberOfRows()) ? row : -1;
    // For -1 this makes nothing, so rows_[current_] is read only for an index that now exists.
    makeRowsUpTo(current_);
    refreshRows();
    if (current_ >= 0 && rows_[current_]) {
        ensureWidgetVisible(rows_[current_], 0, 0);
        // Only an announcement while the list has focus is meaningful to assistive technology.
        if (hasFocus())
            announceCurrentRow(rows_[current_]);
    }
}

void LocationTableView::setEmptyText(const QString& text) {
    emptyLabel_->setText(text);
    refreshRows();
}

// A linear search. It returns -1 for a row already removed from rows_, such as one fading out, so
// its late taps are ignored.
int LocationTableView::indexOfRow(const LocationTableRow* row) const {
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i] == row)
            return static_cast<int>(i);
    return -1;
}

void LocationTableView::rowTapped(LocationTableRow* row) {
    const int index = indexOfRow(row);
    if (index < 0)
        return;
    current_ = index;
    refreshRows();
    emit rowSelected(index);
}

void LocationTableView::rowDeleteTapped(LocationTableRow* row) {
    const int index = indexOfRow(row);
    // The button stays clickable during a reveal animation, so deletability is checked again here.
    if (index >= 0 && deletable_)
        emit deleteRequested(index);
}

void LocationTableView::rowSwipeBegan(LocationTableRow* row) {
    // One row shows its delete button at a time.
    for (auto& other : rows_)
        if (other && other != row && other->isRevealed())
            other->setRevealed(false, true);
}

void LocationTableView::refreshRows() {
    const int count = numberOfRows();
    for (int i = 0; i < numberOfRowsMade(); ++i) {
        if (!rows_[i])
            continue;
        rows_[i]->setShowsSeparator(i < count - 1);
        rows_[i]->setCurrent(i == current_);
        nameRow(rows_[i], accessibleTextOfCell(rows_[i]->cell()));
    }
    // The empty label appears only for an empty list with a non-empty text.
    emptyLabel_->setVisible(count == 0 && !emptyLabel_->text().isEmpty());
    locationlist::placeEmptyLabel(emptyLabel_, viewport());
}

void LocationTableView::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    refreshRows();
    // A new width changes row heights and a new height changes how far ahead rows must be made.
    makeRowsInView();
}

void LocationTableView::keyPressEvent(QKeyEvent* event) {
    const int count = numberOfRows();
    if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) {
        if (const auto row = locationlist::rowForArrowKey(event->key(), current_, count))
            setCurrentRow(*row);
        // Up and Down are consumed even when no row changes, so the scroll area does not also
        // scroll.
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (current_ >= 0 && current_ < count) {
            emit rowSelected(current_);
            return;
        }
        break;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        if (deletable_ && current_ >= 0 && current_ < count) {
            emit deleteRequested(current_);
            return;
        }
        break;
    default:
        break;
    }
    // Return and Delete with no current row, and all other keys, fall through to the scroll area.
    QScrollArea::keyPressEvent(event);
}

} // namespace tarvo
