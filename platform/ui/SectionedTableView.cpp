/*
 * Shows a scrolling list of sections with rows of one height on QAbstractScrollArea. Cells come
 * from a data source, headers from a delegate, and a section index strip sits at the right edge.
 * reloadData reads the counts and header heights, and rebuildGeometry turns them into section
 * tops, the content height and the scroll range. layoutVisible runs after each scroll, resize and
 * geometry change. It finds the rows in the viewport and recycles other cells into reuse pools,
 * fetches new cells and pins headers. It then places the selection overlay and the current-row
 * ring. Mouse presses select or drag-scroll, keys move a current row, and SectionIndexView calls
 * jumpToSectionIndex.
 */
#include "platform/ui/SectionedTableView.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/KeyboardNavigation.h"
#include "platform/ui/RowAccessibility.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/UiLog.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <set>

namespace tarvo {

namespace {
// Stored on cells made by dequeueReusableCellWithIdentifier, so enqueue knows which pool a cell
// goes back to.
constexpr const char* kReuseIdentifierProperty = "tarvoReuseIdentifier";
// A vertical move of more than 6 pixels turns a press into a drag scroll and drops its selection.
constexpr int kDragSlop = 6;

// The ring around the current row, above the cells.
class CurrentRowRing : public QWidget {
public:
    // Ignores the mouse so taps reach the table, and paints only the ring over the cell under it.
    explicit CurrentRowRing(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("currentRowRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents, true);
        setAttribute(Qt::WA_NoSystemBackground, true);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        KeyboardNavigation::paintRing(p, rect());
    }
};
} // namespace

// Without an override, a row is named from the texts of its visible labels.
QString TableViewDataSource::tableViewAccessibleNameForRowAtIndexPath(SectionedTableView*, IndexPath,
                                                                      const QWidget* cell) {
    return accessibleTextOfCell(cell);
}

// Both scroll bars are off. Scrolling is done by setting the vertical bar's value from drags, keys
// and setContentOffset, and scrollContentsBy then lays out again.
SectionedTableView::SectionedTableView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(true);
    // Cells inherit the background role; with the viewport's usual Base their labels would take the
    // Text colour instead of their own WindowText.
    viewport()->setBackgroundRole(QPalette::Window);
    // A plain filled widget over the selected row, ignoring the mouse; its colour is set each time
    // placeSelection runs.
    selectionOverlay_ = new QWidget(viewport());
    selectionOverlay_->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    selectionOverlay_->setAutoFillBackground(true);
    selectionOverlay_->hide();
    currentRing_ = new CurrentRowRing(viewport());
    // A child of the table rather than the viewport, so resizeEvent places it on the viewport's
    // right edge, above the cells.
    index_ = new SectionIndexView(this);
    index_->hide();
    setRowHeight(rowHeight_);
}

SectionedTableView::~SectionedTableView() = default;

// At least 1, since rowHeight_ divides in indexPathForRowAtPoint, topIndexPath and layoutVisible.
// A scroll step is half a row: height 44 gives 22.
void SectionedTableView::setRowHeight(int height) {
    rowHeight_ = std::max(1, height);
    verticalScrollBar()->setSingleStep(std::max(1, rowHeight_ / 2));
    rebuildGeometry();
}

void SectionedTableView::setBackgroundColor(const QColor& color) {
    background_ = color;
    QPalette p = viewport()->palette();
    p.setColor(QPalette::Window, color);
    viewport()->setPalette(p);
}

void SectionedTableView::setSectionIndexColor(const QColor& color) { index_->setColor(color); }
void SectionedTableView::setSectionIndexBackgroundColor(const QColor& color) { index_->setBackgroundColor(color); }
void SectionedTableView::setSectionIndexTrackingBackgroundColor(const QColor& color) {
    index_->setTrackingBackgroundColor(color);
}

// Cells deleted while pooled are skipped. A new cell comes from the set storyboard, or from
// "MainStoryboard" when none is set. It is tagged with its identifier, put in the viewport, made
// mouse-transparent and hidden until layoutVisible places it. nullptr comes back only when the
// storyboard makes nothing.
QWidget* SectionedTableView::dequeueReusableCellWithIdentifier(const QString& identifier) {
    auto& pool = reusable_[identifier];
    while (!pool.empty()) {
        QPointer<QWidget> cell = pool.back();
        pool.pop_back();
        if (cell)
            return cell;
    }
    Storyboard* board = storyboard_ ? storyboard_ : Storyboard::named(QStringLiteral("MainStoryboard"));
    QWidget* cell = board->dequeueReusableCellWithIdentifier(identifier);
    if (!cell)
        return nullptr;
    cell->setProperty(kReuseIdentifierProperty, identifier);
    cell->setParent(viewport());
    // Taps and drags are the table's; the cell only shows.
    cell->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    cell->hide();
    return cell;
}

QString SectionedTableView::reuseIdentifierOfCell(const QWidget* cell) {
    return cell ? cell->property(kReuseIdentifierProperty).toString() : QString();
}

// Hidden first so a pooled cell never shows in a stale place. Cells without an identifier, such as
// ones the data source made itself, are deleted later instead of pooled.
void SectionedTableView::enqueue(QWidget* cell) {
    if (!cell)
        return;
    cell->hide();
    const QString identifier = reuseIdentifierOfCell(cell);
    if (identifier.isEmpty()) {
        cell->deleteLater(); // not ours to keep
        return;
    }
    reusable_[identifier].push_back(cell);
}

// All visible cells go back to their pools and all headers are deleted before the counts are read
// again. Negative counts are read as 0, header heights are 0 without a delegate, and no data
// source means no sections and no index titles.
void SectionedTableView::reloadData() {
    for (auto& [path, cell] : visible_)
        enqueue(cell);
    visible_.clear();
    for (Section& s : sections_)
        delete s.header.data();
    sections_.clear();
    if (dataSource_) {
        const int n = std::max(0, dataSource_->numberOfSectionsInTableView(this));
        sections_.resize(static_cast<std::size_t>(n));
        for (int s = 0; s < n; ++s) {
            sections_[s].rows = std::max(0, dataSource_->tableViewNumberOfRowsInSection(this, s));
            sections_[s].headerHeight =
                delegate_ ? std::max(0, delegate_->tableViewHeightForHeaderInSection(this, s)) : 0;
        }
        index_->setTitles(dataSource_->sectionIndexTitlesForTableView(this));
    } else {
        index_->setTitles({});
    }
    // Raised again because new cells and headers are viewport children and could otherwise end up
    // above the index.
    index_->raise();
    rebuildGeometry();
}

// Each section is its header followed by its rows. Header 30, rows 3 and 2 of height 44 give tops
// 0 and 162 and a content height of 280.
void SectionedTableView::rebuildGeometry() {
    int y = 0;
    for (Section& s : sections_) {
        s.top = y;
        y += s.headerHeight + s.rows * rowHeight_;
    }
    contentHeight_ = y;
    updateScrollRange();
    layoutVisible();
}

// A page is one row less than the viewport, so a row stays in sight: viewport 500, rows 44 gives
// 456. Content shorter than the viewport cannot scroll.
void SectionedTableView::updateScrollRange() {
    QScrollBar* bar = verticalScrollBar();
    const int h = viewport()->height();
    bar->setPageStep(std::max(1, h - rowHeight_));
    bar->setRange(0, std::max(0, contentHeight_ - h));
}

int SectionedTableView::numberOfRowsInSection(int section) const {
    return section >= 0 && section < numberOfSections() ? sections_[section].rows : 0;
}

bool SectionedTableView::validIndexPath(IndexPath p) const {
    return p.section >= 0 && p.section < numberOfSections() && p.row >= 0 && p.row < sections_[p.section].rows;
}

// In content coordinates (the caller subtracts contentOffset()), narrowed by the index strip while
// it is shown; an invalid path gives an empty rect.
QRect SectionedTableView::rectForRowAtIndexPath(IndexPath p) const {
    if (!validIndexPath(p))
        return {};
    const int indexWidth = !index_->isHidden() ? kSectionIndexWidth : 0;
    return QRect(0, rowsTop(p.section) + p.row * rowHeight_, std::max(0, viewport()->width() - indexWidth), rowHeight_);
}

QWidget* SectionedTableView::cellForRowAtIndexPath(IndexPath p) const {
    auto it = visible_.find(p);
    // Only rows laid out now have a cell; others give nullptr.
    return it == visible_.end() ? nullptr : it->second.data();
}

std::vector<IndexPath> SectionedTableView::indexPathsForVisibleRows() const {
    std::vector<IndexPath> out;
    for (const auto& [path, cell] : visible_)
        out.push_back(path);
    return out;
}

QWidget* SectionedTableView::headerViewForSection(int section) const {
    return section >= 0 && section < numberOfSections() ? sections_[section].header.data() : nullptr;
}

// Takes a viewport point and adds the offset. A section's header is drawn at max(top, offset), so
// it hides the rows under it. With top 0, header 30 and offset 100 the header covers content
// 100..130, and a point there gives {-1, -1} rather than a row.
IndexPath SectionedTableView::indexPathForRowAtPoint(QPoint point) const {
    const int y = point.y() + contentOffset();
    for (int s = 0; s < numberOfSections(); ++s) {
        const int top = rowsTop(s);
        const int bottom = top + sections_[s].rows * rowHeight_;
        if (y >= top && y < bottom) {
            // A pinned header covers the rows under it.
            const int pinnedBottom =
                std::min(std::max(sections_[s].top, contentOffset()) + sections_[s].headerHeight, bottom);
            if (y < pinnedBottom)
                return {-1, -1};
            return {s, (y - top) / rowHeight_};
        }
    }
    return {-1, -1};
}

int SectionedTableView::contentOffset() const { return verticalScrollBar()->value(); }

// The scroll bar clamps the value to its range; the layout runs here as well, so it also happens
// when the value did not change.
void SectionedTableView::setContentOffset(int y) {
    verticalScrollBar()->setValue(y);
    layoutVisible();
}

// The header height is subtracted so the row sits just below its pinned header, not under it.
void SectionedTableView::scrollToRowAtIndexPathAtTop(IndexPath p) {
    if (!validIndexPath(p))
        return;
    setContentOffset(rowsTop(p.section) + p.row * rowHeight_ - sections_[p.section].headerHeight);
}

// Looks just under the pinned header of each section in turn. When that point lies above a
// section's rows, as on a header, that section's first row is taken. Sections without rows are
// passed over.
IndexPath SectionedTableView::topIndexPath() const {
    for (int s = 0; s < numberOfSections(); ++s) {
        const int top = rowsTop(s);
        const int bottom = top + sections_[s].rows * rowHeight_;
        const int y = contentOffset() + sections_[s].headerHeight; // just under the pinned header
        if (y >= top && y < bottom)
            return {s, (y - top) / rowHeight_};
        if (y < top && sections_[s].rows > 0)
            return {s, 0};
    }
    return {-1, -1};
}

void SectionedTableView::selectRowAtIndexPath(IndexPath p) {
    // An invalid path clears the selection instead of keeping a stale one.
    selected_ = validIndexPath(p) ? std::optional<IndexPath>(p) : std::nullopt;
    placeSelection();
}

void SectionedTableView::deselectRowAtIndexPath(IndexPath p) {
    if (selected_ && *selected_ == p)
        selected_.reset();
    placeSelection();
}

// Scrolls just far enough: viewport 300, row 400..443, offset 0 needs offset 144 for the bottom.
// The top check runs second, so when the viewport is shorter than header plus row the row's top
// wins. The row is announced only while the table has the focus.
void SectionedTableView::setCurrentIndexPath(IndexPath p) {
    if (!validIndexPath(p))
        return;
    current_ = p;
    // in view below the section's pinned header; its top first where the view is lower than the row
    // (a view not sized yet), so the row is not pushed up under the header
    const QRect r = rectForRowAtIndexPath(p);
    const int header = sections_[p.section].headerHeight;
    if (r.bottom() - contentOffset() >= viewport()->height())
        setContentOffset(r.bottom() + 1 - viewport()->height());
    if (r.top() - contentOffset() < header)
        setContentOffset(r.top() - header);
    placeCurrentRing();
    if (hasFocus())
        announceCurrentRow(cellForRowAtIndexPath(p));
}

QRect SectionedTableView::currentRingRect() const {
    return currentRing_->isVisible() ? currentRing_->geometry() : QRect();
}

// Counts all sections' rows as one run, then maps the clamped target back. Rows 3 and 2, from {0,
// 2} one step on gives target 3, which is {1, 0}. An unknown from.section counts as position 0,
// and a table without rows gives {-1, -1}.
IndexPath SectionedTableView::rowAfter(IndexPath from, int steps) const {
    // the rows of all sections as one run
    int total = 0, at = 0;
    for (int s = 0; s < numberOfSections(); ++s) {
        if (s == from.section)
            at = total + from.row;
        total += sections_[s].rows;
    }
    if (total == 0)
        return {-1, -1};
    int target = std::clamp(at + steps, 0, total - 1);
    for (int s = 0; s < numberOfSections(); ++s) {
        if (target < sections_[s].rows)
            return {s, target};
        target -= sections_[s].rows;
    }
    return {-1, -1};
}

// The ring is shown only while the table has the focus, so focusIn and focusOut both call this. It
// is inset 1 pixel inside the row and raised above cells and headers.
void SectionedTableView::placeCurrentRing() {
    if (!current_ || !validIndexPath(*current_) || !hasFocus()) {
        currentRing_->hide();
        return;
    }
    currentRing_->setGeometry(rectForRowAtIndexPath(*current_).translated(0, -contentOffset()).adjusted(1, 1, -1, -1));
    currentRing_->show();
    currentRing_->raise();
    currentRing_->update();
}

void SectionedTableView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    placeCurrentRing();
}

void SectionedTableView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    placeCurrentRing();
}

// Raised above the cells; placeCurrentRing runs after it in layoutVisible, so the ring ends up
// above the overlay.
void SectionedTableView::placeSelection() {
    if (!selected_ || !validIndexPath(*selected_)) {
        selectionOverlay_->hide();
        return;
    }
    QPalette p = selectionOverlay_->palette();
    p.setColor(QPalette::Window, selectionColor_);
    selectionOverlay_->setPalette(p);
    selectionOverlay_->setGeometry(rectForRowAtIndexPath(*selected_).translated(0, -contentOffset()));
    selectionOverlay_->show();
    selectionOverlay_->raise();
}

// Rows from (offset - top) / rowHeight to (offset + h - top) / rowHeight, clamped to the section.
// Offset 100, viewport 300, rows starting at 30, height 44 gives rows 1 to 8. Cells no longer
// wanted, or already deleted, go back to the pools first so they can be reused for the new rows.
void SectionedTableView::layoutVisible() {
    const int offset = contentOffset();
    const int h = viewport()->height();
    const int indexWidth = !index_->isHidden() ? kSectionIndexWidth : 0;
    const int w = std::max(0, viewport()->width() - indexWidth);
    std::set<IndexPath> wanted;
    for (int s = 0; s < numberOfSections(); ++s) {
        const int top = rowsTop(s);
        const int rows = sections_[s].rows;
        if (top + rows * rowHeight_ <= offset || top >= offset + h)
            continue;
        const int first = std::max(0, (offset - top) / rowHeight_);
        const int last = std::min(rows - 1, (offset + h - top) / rowHeight_);
        for (int r = first; r <= last; ++r)
            wanted.insert({s, r});
    }
    for (auto it = visible_.begin(); it != visible_.end();) {
        if (!wanted.count(it->first) || !it->second) {
            enqueue(it->second);
            it = visible_.erase(it);
        } else {
            ++it;
        }
    }
    for (const IndexPath& p : wanted) {
        QPointer<QWidget>& slot = visible_[p];
        // Only rows without a cell ask the data source, and only then is the accessible name set.
        // A cell made elsewhere is moved into the viewport and made mouse-transparent.
        if (!slot && dataSource_) {
            QWidget* cell = dataSource_->tableViewCellForRowAtIndexPath(this, p);
            if (cell && cell->parentWidget() != viewport()) {
                cell->setParent(viewport());
                cell->setAttribute(Qt::WA_TransparentForMouseEvents, true);
            }
            slot = cell;
            if (cell)
                nameRow(cell, dataSource_->tableViewAccessibleNameForRowAtIndexPath(this, p, cell));
        }
        if (slot) {
            slot->setGeometry(0, rowsTop(p.section) + p.row * rowHeight_ - offset, w, rowHeight_);
            slot->show();
        }
    }
    // Headers: each in its place, the one of the section at the top pinned until the next pushes it.
    for (int s = 0; s < numberOfSections(); ++s) {
        Section& sec = sections_[s];
        if (sec.headerHeight <= 0)
            continue;
        const int bottom = rowsTop(s) + sec.rows * rowHeight_;
        // Pinned at the top while the section's rows reach below it, then pushed up by the
        // section's end. Top 0, header 30, rows ending at 162 and offset 150 give min(150, 132) =
        // 132, drawn at -18.
        const int y = std::min(std::max(sec.top, offset), bottom - sec.headerHeight);
        const bool inView = y + sec.headerHeight > offset && y < offset + h;
        if (!inView) {
            if (sec.header)
                sec.header->hide();
            continue;
        }
        // The delegate is asked for a header once per reload, even when it returns none.
        if (!sec.headerAsked && delegate_) {
            sec.headerAsked = true;
            sec.header = delegate_->tableViewViewForHeaderInSection(this, s);
            if (sec.header) {
                sec.header->setParent(viewport());
                sec.header->setAttribute(Qt::WA_TransparentForMouseEvents, true);
            }
        }
        if (sec.header) {
            sec.header->setGeometry(0, y - offset, w, sec.headerHeight);
            sec.header->show();
            sec.header->raise();
        }
    }
    placeSelection();
    placeCurrentRing();
}

// The deltas are ignored: layoutVisible places every cell and header from the current offset.
void SectionedTableView::scrollContentsBy(int, int) { layoutVisible(); }

// The index strip covers the right kSectionIndexWidth of the viewport at full height; the scroll
// range depends on the viewport height, so it is updated before the layout.
void SectionedTableView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    const QRect area = viewport()->geometry();
    index_->setGeometry(area.right() + 1 - kSectionIndexWidth, area.top(), kSectionIndexWidth, area.height());
    index_->raise();
    updateScrollRange();
    layoutVisible();
}

// Until a current row exists, the first Up or Down only picks the row at the top. Page keys move
// the bar by a page and then take the top row. End asks for 1 << 30 steps, which rowAfter clamps
// to the last row.
void SectionedTableView::keyPressEvent(QKeyEvent* event) {
    const IndexPath top = topIndexPath();
    const IndexPath from = current_ && validIndexPath(*current_) ? *current_ : top;
    const bool started = current_ && validIndexPath(*current_);
    QScrollBar* bar = verticalScrollBar();
    std::optional<IndexPath> to;
    switch (event->key()) {
    case Qt::Key_Up:
        to = started ? rowAfter(from, -1) : from;
        break;
    case Qt::Key_Down:
        to = started ? rowAfter(from, 1) : from;
        break;
    // a screen (or to an end) as the scroll bar goes; the current row is then the one at the top
    case Qt::Key_PageUp:
        bar->setValue(bar->value() - bar->pageStep());
        to = topIndexPath();
        break;
    case Qt::Key_PageDown:
        bar->setValue(bar->value() + bar->pageStep());
        to = topIndexPath();
        break;
    case Qt::Key_Home:
        bar->setValue(0);
        to = rowAfter({0, 0}, 0);
        break;
    case Qt::Key_End:
        bar->setValue(bar->maximum());
        to = rowAfter(from, 1 << 30);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Held keys do not repeat the selection. A first press without a current row makes the top
        // row current before the delegate is told.
        if (event->isAutoRepeat())
            break;
        if (!started && validIndexPath(from))
            setCurrentIndexPath(from);
        if (current_ && delegate_)
            delegate_->tableViewDidSelectRowAtIndexPath(this, *current_);
        break;
    default:
        // Other keys go to the base class and are not accepted here.
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    if (to && validIndexPath(*to))
        setCurrentIndexPath(*to);
    event->accept();
}

// Only the left button is handled. The row under the press is selected at once, and the press
// position and offset are kept for a possible drag.
void SectionedTableView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    pressed_ = true;
    dragging_ = false;
    pressPos_ = event->position().toPoint();
    pressOffset_ = contentOffset();
    const IndexPath p = indexPathForRowAtPoint(pressPos_);
    if (validIndexPath(p))
        selectRowAtIndexPath(p);
    event->accept();
}

void SectionedTableView::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_) {
        QAbstractScrollArea::mouseMoveEvent(event);
        return;
    }
    const QPoint delta = event->position().toPoint() - pressPos_;
    if (!dragging_ && std::abs(delta.y()) > kDragSlop) {
        dragging_ = true;
        selected_.reset();
        placeSelection();
    }
    // Follows the finger from the offset at the press: a drag of 50 pixels down from offset 300
    // gives 250.
    if (dragging_)
        setContentOffset(pressOffset_ - delta.y());
    event->accept();
}

void SectionedTableView::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressed_ || event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    pressed_ = false;
    // A release after a drag only ends it. A tap on a row makes it current and selected and tells
    // the delegate, but only when there is a delegate. Otherwise, or off any row, the selection is
    // cleared.
    if (!dragging_) {
        const IndexPath p = indexPathForRowAtPoint(event->position().toPoint());
        if (validIndexPath(p) && delegate_) {
            current_ = p;
            selectRowAtIndexPath(p);
            delegate_->tableViewDidSelectRowAtIndexPath(this, p);
        } else {
            selected_.reset();
            placeSelection();
        }
    }
    dragging_ = false;
    event->accept();
}

// The data source maps the tapped title to a section. An invalid index or section does nothing,
// and a section without rows scrolls to its header's top.
void SectionedTableView::jumpToSectionIndex(int index) {
    const QStringList titles = index_->titles();
    if (!dataSource_ || index < 0 || index >= titles.size())
        return;
    const int section = dataSource_->tableViewSectionForSectionIndexTitle(this, titles[index], index);
    if (section < 0 || section >= numberOfSections())
        return;
    if (sections_[section].rows > 0)
        scrollToRowAtIndexPathAtTop({section, 0});
    else
        setContentOffset(sections_[section].top);
}

// --- section index -------------------------------------------------------------------------------

SectionIndexView::SectionIndexView(SectionedTableView* table) : QWidget(table), table_(table) {
    setFont(Fonts::font(QStringLiteral("AvenirNext-DemiBold"), 11));
}

// An empty list hides the strip; layoutVisible and rectForRowAtIndexPath then give the rows the
// full width.
void SectionIndexView::setTitles(const QStringList& titles) {
    titles_ = titles;
    setVisible(!titles_.isEmpty());
    update();
}

void SectionIndexView::setColor(const QColor& color) {
    color_ = color;
    update();
}

void SectionIndexView::setBackgroundColor(const QColor& color) {
    background_ = color;
    update();
}

void SectionIndexView::setTrackingBackgroundColor(const QColor& color) {
    tracking_background_ = color;
    update();
}

// At most 16 per title, less when they do not fit in the height minus 8. Height 600 with 26 titles
// gives 16 each, a block 416 high starting at 92.
QRectF SectionIndexView::titlesRect() const {
    // Titles sit at a comfortable pitch in the middle of the strip, never taller than it.
    const double pitch = titles_.isEmpty() ? 0.0 : std::min(16.0, double(height() - 8) / titles_.size());
    const double h = pitch * titles_.size();
    return QRectF(0, (height() - h) / 2.0, width(), h);
}

// Clamped, so a drag above or below the block maps to the first or last title.
int SectionIndexView::indexAtY(int y) const {
    if (titles_.isEmpty())
        return -1;
    const QRectF r = titlesRect();
    const double pitch = r.height() / titles_.size();
    const int i = pitch > 0 ? static_cast<int>(std::floor((y - r.top()) / pitch)) : 0;
    return std::clamp(i, 0, static_cast<int>(titles_.size()) - 1);
}

void SectionIndexView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The tracking colour shows while a press is held; a fully transparent colour draws no ground.
    const QColor back = tracking_ ? tracking_background_ : background_;
    if (back.alpha() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(back);
        p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 8, 8);
    }
    p.setPen(color_);
    p.setFont(font());
    const QRectF r = titlesRect();
    const double pitch = titles_.isEmpty() ? 0.0 : r.height() / titles_.size();
    for (int i = 0; i < titles_.size(); ++i) {
        if (titles_[i].isEmpty()) {
            // An empty title is a small dot between two letters, so the strip reads as one scale.
            p.save();
            p.setPen(Qt::NoPen);
            QColor dot = color_;
            dot.setAlphaF(0.45f);
            p.setBrush(dot);
            p.drawEllipse(QPointF(r.center().x(), r.top() + pitch * (i + 0.5)), 1.5, 1.5);
            p.restore();
            continue;
        }
        p.drawText(QRectF(0, r.top() + pitch * i, width(), pitch), Qt::AlignCenter, titles_[i]);
    }
}

// Jumps at once on the press and repaints with the tracking ground.
void SectionIndexView::mousePressEvent(QMouseEvent* event) {
    tracking_ = true;
    last_ = indexAtY(event->position().toPoint().y());
    table_->jumpToSectionIndex(last_);
    update();
    event->accept();
}

void SectionIndexView::mouseMoveEvent(QMouseEvent* event) {
    if (!tracking_)
        return;
    const int i = indexAtY(event->position().toPoint().y());
    // Jumps only when the title under the finger changes, so moving within one title does not
    // scroll again.
    if (i != last_) {
        last_ = i;
        table_->jumpToSectionIndex(i);
    }
    event->accept();
}

// Clears the tracking state and repaints with the normal ground.
void SectionIndexView::mouseReleaseEvent(QMouseEvent* event) {
    tracking_ = false;
    last_ = -1;
    update();
    event->accept();
}

} // namespace tarvo
