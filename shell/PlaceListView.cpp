/*
 * Implements the place list. A delegate paints each row and caches row heights keyed by their
 * texts. The view tracks one revealed row, and that row's horizontal offset, set by a swipe or an
 * animation, moves both the painted cell and the delete button. Layout, scrolling and resizing
 * each re-place the button and the empty label, and rows near the view are filled before a layout
 * so their real heights are used. Press, move and release form a small state machine over
 * pressed_, swiping_ and pressHighlight_ that ends in a selection, a reveal or nothing.
 */
#include "shell/PlaceListView.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "shell/LocationLabel.h"
#include "shell/LocationListScreen.h"

#include <QAbstractItemDelegate>
#include <QFontMetricsF>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QContextMenuEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace tarvo {

namespace {
constexpr double kSwipeSlop = 8.0; // points a press may move before it counts as a swipe
// Length in seconds of the animation that opens or closes a row's delete button.
constexpr double kRevealSeconds = 0.2;
constexpr double kDeleteFadeSeconds = 0.25;
constexpr int kMarginX = 16;
constexpr int kMarginY = 12;
constexpr int kLineGap = 3;
constexpr int kTitleLines = 2;
constexpr int kSubtitleLines = 3;
// Once the height cache holds more entries than this, rowHeight empties it before adding the next
// one.
constexpr int kMostRememberedHeights = 4096;

// A model that does not answer TextsReadyRole gives an invalid variant, which counts as ready, so
// its rows are measured from their texts at once.
bool textsReady(const QModelIndex& index) {
    const QVariant ready = index.data(PlaceListView::TextsReadyRole);
    return !ready.isValid() || ready.toBool();
}
} // namespace

// Paints a row: its background (highlighted when current or pressed), pushed left while its delete
// button shows; the title over the subtitle; a thin line under every row but the last.
class PlaceRowDelegate : public QAbstractItemDelegate {
public:
    // Each font's line spacing is measured once here; row heights and drawing both use these
    // values.
    explicit PlaceRowDelegate(PlaceListView* view)
        : QAbstractItemDelegate(view), view_(view), titleFont_(Fonts::font(QStringLiteral("AvenirNext-DemiBold"), 18)),
          subtitleFont_(Fonts::font(QStringLiteral("AvenirNext-Medium"), 14)),
          titleLine_(QFontMetricsF(titleFont_).lineSpacing()),
          subtitleLine_(QFontMetricsF(subtitleFont_).lineSpacing()) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        const int width = view_->viewport()->width();
        // An unfilled row is estimated as one title line over two subtitle lines, so its texts are
        // never asked for here: 12 + title line + 3 + two subtitle lines + 12.
        if (!textsReady(index))
            return {width, heightOfLines(1, 2)};
        return {width, rowHeight(index.data(Qt::DisplayRole).toString(),
                                 index.data(PlaceListView::SubtitleRole).toString(), width)};
    }

    // Any role other than Qt::DisplayRole is drawn as a subtitle, with the subtitle font and a
    // three-line cap.
    QStringList lines(const QModelIndex& index, int role, int width) const {
        const bool title = role == Qt::DisplayRole;
        return LocationLabel::wrappedLines(index.data(role).toString(), title ? titleFont_ : subtitleFont_,
                                           width - 2 * kMarginX, title ? kTitleLines : kSubtitleLines);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QRect r = option.rect;
        const int row = index.row();
        painter->save();
        // The whole row rect is painted with the background first, so the strip uncovered on the
        // right while the cell is pushed left is not left unpainted.
        painter->fillRect(r, view_->backgroundColor());
        // The cell moves by the row's offset, which is zero except for the revealed row and
        // negative there, rounded to whole pixels.
        const QRect cell = r.translated(static_cast<int>(std::lround(view_->rowOffset(row))), 0);
        painter->fillRect(cell, view_->isRowHighlighted(row) ? view_->highlightColor() : view_->backgroundColor());
        const int textWidth = cell.width() - 2 * kMarginX;
        const QStringList title = lines(index, Qt::DisplayRole, cell.width());
        const QStringList subtitle = lines(index, PlaceListView::SubtitleRole, cell.width());
        const double top = cell.top() + kMarginY;
        drawLines(*painter, title, titleFont_, titleLine_, Qt::white, cell.left() + kMarginX, top, textWidth);
        drawLines(*painter, subtitle, subtitleFont_, subtitleLine_, QColor(0xBE, 0xBE, 0xBE), cell.left() + kMarginX,
                  top + linesHeight(title.size(), titleLine_) + kLineGap, textWidth);
        // The last row gets no separator line.
        if (row < view_->numberOfRows() - 1)
            painter->fillRect(QRect(r.left() + locationlist::kSeparatorInset, r.bottom(),
                                    std::max(0, r.width() - locationlist::kSeparatorInset), 1),
                              locationlist::separatorColour());
        painter->restore();
    }

private:
    // At least one line is counted, so an empty text still takes a line; for example, 2 lines at a
    // spacing of 24.5 give ceil(49.0) = 49.
    static int linesHeight(qsizetype lines, double lineHeight) {
        return static_cast<int>(std::ceil(static_cast<double>(std::max<qsizetype>(1, lines)) * lineHeight));
    }
    int heightOfLines(qsizetype titleLines, qsizetype subtitleLines) const {
        return kMarginY + linesHeight(titleLines, titleLine_) + kLineGap + linesHeight(subtitleLines, subtitleLine_) +
               kMarginY;
    }

    // Heights are remembered by texts: the whole list is laid out again at every change of it.
    int rowHeight(const QString& title, const QString& subtitle, int width) const {
        // Wrapping depends on the width, so a new width empties the cache; so does an oversized
        // cache.
        if (width != heightsWidth_ || heights_.size() > kMostRememberedHeights) {
            heights_.clear();
            heightsWidth_ = width;
        }
        // A NUL character joins the two texts, so two rows that split the same characters
        // differently between title and subtitle get different keys.
        const QString key = title + QChar(0) + subtitle;
        const auto known = heights_.constFind(key);
        if (known != heights_.constEnd())
            return *known;
        const int textWidth = width - 2 * kMarginX;
        const int height =
            heightOfLines(LocationLabel::wrappedLines(title, titleFont_, textWidth, kTitleLines).size(),
                          LocationLabel::wrappedLines(subtitle, subtitleFont_, textWidth, kSubtitleLines).size());
        heights_.insert(key, height);
        return height;
    }

    // Each line is drawn in its own rect, one line high and vertically centred, and top moves down
    // by one line per line drawn.
    static void drawLines(QPainter& painter, const QStringList& lines, const QFont& font, double lineHeight,
                          const QColor& colour, int left, double top, int width) {
        painter.setFont(font);
        painter.setPen(colour);
        for (const QString& line : lines) {
            painter.drawText(QRectF(left, top, width, lineHeight),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
            top += lineHeight;
        }
    }

    PlaceListView* view_;
    QFont titleFont_;
    QFont subtitleFont_;
    double titleLine_;
    double subtitleLine_;
    // Mutable because sizeHint, which fills the cache, is const.
    mutable QHash<QString, int> heights_;
    mutable int heightsWidth_ = -1;
};

PlaceListView::PlaceListView(QWidget* parent)
    : QListView(parent), background_(0x1F, 0x3B, 0x58), highlight_(0x24, 0x86, 0xF8) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // There is no selection; only the current index matters, and the delegate draws it
    // highlighted.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Adjust lays the rows out again when the view is resized, so wrapped heights follow the new
    // width.
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(false);
    setTabKeyNavigation(false);
    setFocusPolicy(Qt::StrongFocus);
    locationlist::styleScrollBar(verticalScrollBar());
    delegate_ = new PlaceRowDelegate(this);
    setItemDelegate(delegate_);

    deleteButton_ = locationlist::makeDeleteButton(viewport());
    deleteButton_->hide();
    // The conditions are checked at click time, since the row may have closed, been removed, or
    // had deletion turned off since the button showed.
    connect(deleteButton_, &QAbstractButton::clicked, this, [this] {
        if (deletable_ && revealedOpen_ && revealed_.isValid())
            emit deleteRequested(revealed_.row());
    });
    emptyLabel_ = locationlist::makeEmptyLabel(viewport());
    setBackgroundColor(background_);
}

PlaceListView::~PlaceListView() = default;

void PlaceListView::setModel(QAbstractItemModel* model) {
    // Drops every connection from the old model to this view, so its removals and resets no longer
    // reach this view.
    if (QAbstractItemModel* old = this->model())
        disconnect(old, nullptr, this, nullptr);
    QListView::setModel(model);
    // The revealed index belongs to the old model, so the reveal state starts over.
    revealed_ = QPersistentModelIndex();
    revealedOpen_ = false;
    offset_ = 0.0;
    if (model) {
        connect(model, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex&, int start, int) { afterRowsRemoved(start); });
        connect(model, &QAbstractItemModel::rowsInserted, this, [this] { refreshEmptyLabel(); });
        connect(model, &QAbstractItemModel::modelReset, this, [this] {
            placeDeleteButton();
            refreshEmptyLabel();
        });
    }
    placeDeleteButton();
    refreshEmptyLabel();
}

int PlaceListView::numberOfRows() const { return model() ? model()->rowCount(rootIndex()) : 0; }

int PlaceListView::currentRow() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void PlaceListView::setCurrentRow(int row) {
    // A row out of range, or no model, clears the current index instead.
    if (!model() || row < 0 || row >= numberOfRows()) {
        if (selectionModel())
            selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        viewport()->update();
        return;
    }
    const QModelIndex index = model()->index(row, modelColumn(), rootIndex());
    // NoUpdate moves the current index without touching the selection.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    scrollTo(index);
    // Rows read on the way there may be taller or shorter than estimated: lay out and look again.
    if (fillRowsNearView()) {
        doItemsLayout();
        scrollTo(index);
    }
    viewport()->update();
}

QRect PlaceListView::rowRect(int row) {
    if (!model() || row < 0 || row >= numberOfRows())
        return {};
    const QModelIndex index = model()->index(row, modelColumn(), rootIndex());
    // Scrolling first makes the returned rect lie in the viewport.
    scrollTo(index);
    return visualRect(index);
}

void PlaceListView::setRowsDeletable(bool deletable) {
    deletable_ = deletable;
    // Turning deletion off closes a revealed row at once, without animation.
    if (!deletable && revealed_.isValid())
        setDeleteRevealed(revealed_.row(), false);
}

void PlaceListView::setDeleteRevealed(int row, bool revealed, bool animated) {
    if (!model() || row < 0 || row >= numberOfRows())
        return;
    const QPersistentModelIndex index(model()->index(row, modelColumn(), rootIndex()));
    if (revealed_.isValid() && revealed_ != index) {
        // One row shows its delete button at a time.
        const QPersistentModelIndex other = revealed_;
        // The offset belongs to whichever row is revealed_, so it is zeroed before revealed_ moves
        // on, and the old row is repainted unshifted.
        offset_ = 0.0;
        viewport()->update(visualRect(other));
    }
    revealed_ = index;
    // A row only opens while deletion is on; otherwise the call closes it.
    revealedOpen_ = revealed && deletable_;
    const double target = revealedOpen_ ? -kDeleteButtonWidth : 0.0;
    // Each call takes a new run number, and a swipe takes one as well. Animation steps from an
    // older run then stop moving the row.
    const int run = ++revealRun_;
    if (!animated) {
        setOffset(target);
        return;
    }
    const double from = offset_;
    Animation::run(
        this, kRevealSeconds,
        [this, from, target, run](double t) {
            if (run == revealRun_)
                setOffset(from + (target - from) * t);
        },
        [this, run] {
            // The finishing step repaints and re-places the button at the offset reached.
            if (run == revealRun_)
                setOffset(offset_);
        });
}

QStringList PlaceListView::displayedLines(int row, int role) const {
    if (!model() || row < 0 || row >= numberOfRows())
        return {};
    return delegate_->lines(model()->index(row, modelColumn(), rootIndex()), role, viewport()->width());
}

bool PlaceListView::isDeleteRevealed(int row) const {
    return revealedOpen_ && revealed_.isValid() && revealed_.row() == row;
}

bool PlaceListView::isRowHighlighted(int row) const {
    // A row is drawn highlighted while it is current, or while it is pressed and the press still
    // counts as a tap.
    return row == currentRow() || (pressHighlight_ && pressed_.isValid() && pressed_.row() == row);
}

double PlaceListView::rowOffset(int row) const { return revealed_.isValid() && revealed_.row() == row ? offset_ : 0.0; }

void PlaceListView::setOffset(double offset) {
    offset_ = offset;
    if (revealed_.isValid())
        viewport()->update(visualRect(revealed_));
    // The button is re-placed after every offset change, so it tracks the row as it moves.
    placeDeleteButton();
}

void PlaceListView::placeDeleteButton() {
    if (!deleteButton_)
        return;
    // Once the revealed row is gone, for example removed, its open state and offset are cleared.
    if (!revealed_.isValid()) {
        revealedOpen_ = false;
        offset_ = 0.0;
    }
    // The button hides when no row is revealed, or when that row rests closed. A row being swiped
    // (negative offset, not yet open) still shows it.
    if (!revealed_.isValid() || (offset_ >= 0.0 && !revealedOpen_)) {
        deleteButton_->hide();
        return;
    }
    // The button comes in from the right as the row moves away from it.
    const QRect r = visualRect(revealed_);
    const int right = viewport()->width();
    // With width 400 and offset -44, left = max(312, 356) = 356, so the button is partly outside
    // the viewport. At the overswipe limit of -132, left = max(312, 268) = 312, so the button
    // never moves past full reveal.
    const int left = std::max(right - kDeleteButtonWidth, right + static_cast<int>(std::lround(offset_)));
    deleteButton_->setGeometry(left, r.top(), kDeleteButtonWidth, r.height());
    deleteButton_->show();
    deleteButton_->raise();
}

void PlaceListView::setBackgroundColor(const QColor& colour) {
    background_ = colour;
    // Both the view and its viewport get the colour and fill their backgrounds.
    for (QWidget* w : {static_cast<QWidget*>(this), viewport()}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, colour);
        p.setColor(QPalette::Base, colour);
        w->setPalette(p);
        w->setAutoFillBackground(true);
    }
    viewport()->update();
}

void PlaceListView::setEmptyText(const QString& text) {
    emptyLabel_->setText(text);
    refreshEmptyLabel();
}

void PlaceListView::refreshEmptyLabel() {
    if (!emptyLabel_)
        return;
    // The label shows only when the list is empty and an empty text has been set.
    emptyLabel_->setVisible(numberOfRows() == 0 && !emptyLabel_->text().isEmpty());
    locationlist::placeEmptyLabel(emptyLabel_, viewport());
}

bool PlaceListView::fillRowsNearView() {
    QAbstractItemModel* m = model();
    if (!m || !delegate_)
        return false;
    const int count = m->rowCount(rootIndex());
    const int top = verticalScrollBar()->value();
    // The window to fill runs from the scroll position down to two viewport heights below it; the
    // height counts as at least 1.
    const int bottom = top + 2 * std::max(1, viewport()->height());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    bool filled = false;
    int y = 0;
    // Rows are walked from the top and their heights summed, so each row's y position is known.
    // Rows that end above the window are skipped, and the walk stops once y passes the window's
    // bottom.
    for (int row = 0; row < count && y < bottom; ++row) {
        const QModelIndex index = m->index(row, modelColumn(), rootIndex());
        int height = delegate_->sizeHint(option, index).height();
        if (y + height > top && !textsReady(index)) {
            // Asking for the title is what makes the model fill the row; the value itself is
            // discarded. The height is then measured again, so y stays exact for the rows below.
            index.data(Qt::DisplayRole);
            height = delegate_->sizeHint(option, index).height();
            filled = true;
        }
        y += height;
    }
    return filled;
}

void PlaceListView::doItemsLayout() {
    if (!deleteButton_ || !emptyLabel_) { // being made
        QListView::doItemsLayout();
        return;
    }
    // The rows about to show are filled first, so they are laid out at their own height.
    fillRowsNearView();
    QListView::doItemsLayout();
    // The layout may have moved the revealed row, so the button and the empty label are placed
    // again.
    placeDeleteButton();
    refreshEmptyLabel();
}

void PlaceListView::updateGeometries() {
    QListView::updateGeometries();
    placeDeleteButton();
}

void PlaceListView::scrollContentsBy(int dx, int dy) {
    QListView::scrollContentsBy(dx, dy);
    placeDeleteButton();
    // Newly filled rows change heights, so a layout is scheduled for later rather than run in the
    // middle of the scroll.
    if (fillRowsNearView())
        scheduleDelayedItemsLayout();
}

void PlaceListView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    refreshEmptyLabel();
    placeDeleteButton();
}

void PlaceListView::focusInEvent(QFocusEvent* event) {
    // No row becomes current by the list taking the focus: Down then takes the first, Up the last.
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void PlaceListView::keyPressEvent(QKeyEvent* event) {
    const int count = numberOfRows();
    const int current = currentRow();
    if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) {
        // Up and Down are consumed even when no row results, so they never scroll the list.
        if (const auto row = locationlist::rowForArrowKey(event->key(), current, count))
            setCurrentRow(*row);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Return with no current row goes on to the base handler.
        if (current >= 0) {
            emit rowSelected(current);
            return;
        }
        break;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        if (deletable_ && current >= 0) {
            emit deleteRequested(current);
            return;
        }
        break;
    default:
        break;
    }
    // Page and arrow keys scroll; the rest goes on to the screen (Escape closes it).
    QAbstractScrollArea::keyPressEvent(event);
}

void PlaceListView::contextMenuEvent(QContextMenuEvent* event) {
    // A right click (or the menu key) on a row: what a tap and a swipe do, as a desktop list offers.
    const QModelIndex index =
        event->reason() == QContextMenuEvent::Keyboard ? model()->index(currentRow(), 0) : indexAt(event->pos());
    if (!index.isValid()) {
        event->ignore();
        return;
    }
    // A persistent index keeps the actions on the same row as rows shift, and makes them do
    // nothing once it is removed.
    const QPersistentModelIndex row(index);
    setCurrentRow(index.row());
    // Only one menu is open at a time. A menu that has closed has already deleted itself, and the
    // QPointer is then null.
    delete contextMenu_;
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(QStringLiteral("Open"), this, [this, row] {
        if (row.isValid())
            emit rowSelected(row.row());
    });
    if (deletable_) {
        menu->addAction(QStringLiteral("Delete"), this, [this, row] {
            if (row.isValid())
                emit deleteRequested(row.row());
        });
    }
    contextMenu_ = menu;
    menu->popup(event->globalPos());
    event->accept();
}

void PlaceListView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        // Buttons other than the left one are ignored, so they pass on to the parent.
        event->ignore();
        return;
    }
    pressed_ = QPersistentModelIndex(indexAt(event->position().toPoint()));
    pressPos_ = event->position();
    swiping_ = false;
    // A press on the revealed row starts the swipe from that row's current offset. If the row is
    // open, it gets no highlight, because the release will close it instead.
    const bool onRevealed = pressed_.isValid() && pressed_ == revealed_;
    pressOffset_ = onRevealed ? offset_ : 0.0;
    pressHighlight_ = pressed_.isValid() && !(onRevealed && revealedOpen_);
    if (pressed_.isValid())
        viewport()->update(visualRect(pressed_));
    event->accept();
}

void PlaceListView::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_.isValid())
        return;
    const QPointF delta = event->position() - pressPos_;
    // A swipe starts only with deletion on, after more than 8 points of horizontal travel that
    // exceeds the vertical; for example, (10, 4) starts one and (10, 12) does not.
    if (!swiping_ && deletable_ && std::fabs(delta.x()) > kSwipeSlop && std::fabs(delta.x()) > std::fabs(delta.y())) {
        swiping_ = true;
        pressHighlight_ = false;
        // Swiping another row closes the old reveal and makes the pressed row the revealed one,
        // starting from offset 0.
        if (revealed_ != pressed_) {
            setDeleteRevealed(pressed_.row(), false);
            pressOffset_ = 0.0;
        }
        ++revealRun_; // the finger moves the row now
    }
    if (swiping_) {
        const double limit = kDeleteButtonWidth * 1.5;
        // The row may overshoot the button by half; for example, from -88 a move of -60 gives
        // -148, clamped to -132, while a move of +100 clamps to 0.
        setOffset(std::clamp(pressOffset_ + delta.x(), -limit, 0.0));
    } else if (pressHighlight_ && QLineF(event->position(), pressPos_).length() > kSwipeSlop) {
        pressHighlight_ = false; // a drag is no tap
        viewport()->update(visualRect(pressed_));
    }
}

void PlaceListView::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressed_.isValid() || event->button() != Qt::LeftButton)
        return;
    const int row = pressed_.row();
    const bool wasTap = pressHighlight_;
    pressHighlight_ = false;
    viewport()->update(visualRect(pressed_));
    pressed_ = QPersistentModelIndex();
    if (swiping_) {
        swiping_ = false;
        // A swipe opens the row when it ends past half the button; for example, -50 < -44 opens
        // it, while -40 closes it.
        setDeleteRevealed(row, offset_ < -kDeleteButtonWidth / 2.0, true);
        return;
    }
    // Tapping an open row closes it rather than choosing it.
    if (isDeleteRevealed(row)) {
        setDeleteRevealed(row, false, true);
        return;
    }
    // The tap counts only if the release lands on the row that was pressed.
    if (wasTap && indexAt(event->position().toPoint()).row() == row) {
        if (selectionModel())
            selectionModel()->setCurrentIndex(model()->index(row, modelColumn(), rootIndex()),
                                              QItemSelectionModel::NoUpdate);
        viewport()->update();
        emit rowSelected(row);
    }
}

// The second click of a double click is treated as a new press, so the release that follows can
// still be a tap.
void PlaceListView::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void PlaceListView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    const int current = currentRow();
    // This is recorded before the rows go, since afterwards the current index no longer points at
    // them.
    currentRemoved_ = current >= start && current <= end;
    // A removed row in view fades out over the rows that close up under it.
    const QModelIndex first = model()->index(start, modelColumn(), rootIndex());
    const QRect r = visualRect(first);
    // Only a single removed row under the root, with the list showing and the row in view, gets a
    // fading ghost.
    if (parent == rootIndex() && start == end && isVisible() && r.intersects(viewport()->rect())) {
        // The pixmap is sized in device pixels and tagged with the ratio, so the ghost matches the
        // row's sharpness.
        QPixmap picture(r.size() * devicePixelRatio());
        picture.setDevicePixelRatio(devicePixelRatio());
        picture.fill(Qt::transparent);
        {
            QPainter painter(&picture);
            QStyleOptionViewItem option;
            initViewItemOption(&option);
            // The row is painted at the pixmap's origin rather than at its place in the viewport.
            option.rect = QRect(QPoint(0, 0), r.size());
            delegate_->paint(&painter, option, first);
        }
        auto* ghost = new QLabel(viewport());
        // The ghost lets clicks through to the rows closing up beneath it.
        ghost->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        ghost->setPixmap(picture);
        ghost->setGeometry(r);
        ghost->show();
        // The ghost fades to transparent and is then deleted.
        Animation::fade(ghost, 0.0, kDeleteFadeSeconds, [ghost] { ghost->deleteLater(); });
    }
    QListView::rowsAboutToBeRemoved(parent, start, end);
}

void PlaceListView::afterRowsRemoved(int start) {
    if (currentRemoved_) {
        // The row that took the removed one's place becomes current.
        currentRemoved_ = false;
        const int count = numberOfRows();
        // The index is clamped to the new last row; for example, with rows 0 to 4 and current row
        // 4 removed, count is 4 and min(4, 3) = 3.
        selectionModel()->setCurrentIndex(
            count > 0 ? model()->index(std::min(start, count - 1), modelColumn(), rootIndex()) : QModelIndex(),
            QItemSelectionModel::NoUpdate);
    }
    // Removal may have taken the revealed row or emptied the list, so the button, the label and
    // the rows are refreshed.
    placeDeleteButton();
    refreshEmptyLabel();
    viewport()->update();
}

} // namespace tarvo
