/*
 * Computes the shared header slots and implements ScreenHeaderBar, which puts a leading control, a
 * centred title (label or widget) and a trailing control into those slots. Roles are stored as
 * string properties on the parts, so hasRole compares strings. layoutParts is where all geometry
 * is set. It runs after each control change, each resize and each LayoutRequest. The ground is
 * painted through a PaintCache given the size and the colour's ARGB name.
 */
#include "platform/ui/ScreenHeader.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/PanelPainting.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>

namespace tarvo {

namespace ScreenHeader {

namespace {
// Maps each role to the string stored under kRoleProperty; setRole and hasRole both use it, so the
// stored and compared texts always match.
const char* roleName(Role role) {
    switch (role) {
    case Role::Bar:
        return "bar";
    case Role::Leading:
        return "leading";
    case Role::Title:
        return "title";
    case Role::Trailing:
        return "trailing";
    }
    return "";
}
} // namespace

void setRole(QWidget* part, Role role) {
    if (part)
        part->setProperty(kRoleProperty, QString::fromLatin1(roleName(role)));
}

bool hasRole(const QWidget* part, Role role) {
    return part && part->property(kRoleProperty).toString() == QLatin1String(roleName(role));
}

// With kSideButtonWidth 48 and kHeight 64 this is (0, 0, 48, 64).
QRect leadingRect() { return {0, 0, kSideButtonWidth, kHeight}; }

// Right-aligned: a 390-wide header with the default 48-wide control gives x 342.
QRect trailingRect(int width, int controlWidth) { return {width - controlWidth, 0, controlWidth, kHeight}; }

// Inset by the slot plus kTitleInset on both sides, so the title stays centred even when only one
// slot is used. Width 390 gives x 52 and width 286; below 104 the width is 0.
QRect titleRect(int width) {
    const int side = kSideButtonWidth + kTitleInset;
    return {side, 0, std::max(0, width - 2 * side), kHeight};
}

QFont titleFont() { return Fonts::font(QStringLiteral("AvenirNext-DemiBold"), 18); }

QFont sideTextFont() { return Fonts::font(QStringLiteral("AvenirNext-DemiBold"), 16); }

// The callback paints at the origin (the painter is translated to rect's corner) and adds a
// one-pixel white line at alpha 30 along the bottom row. The ARGB text of the ground colour goes
// to PaintCache::draw with the size.
void paintBackground(QPainter& painter, const QRect& rect, PaintCache& kept) {
    QColor ground = screenBackgroundColor();
    ground.setAlpha(235);
    painter.save();
    painter.translate(rect.topLeft());
    kept.draw(painter, rect.size(), ground.name(QColor::HexArgb), [&](QPainter& p) {
        const QRect area(QPoint(0, 0), rect.size());
        p.fillRect(area, ground);
        p.fillRect(QRect(0, area.bottom(), area.width(), 1), QColor(255, 255, 255, 30));
    });
    painter.restore();
}

} // namespace ScreenHeader

// Fixed at kHeight; the title label shows plain text only, centred, in white.
ScreenHeaderBar::ScreenHeaderBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ScreenHeaderBar"));
    ScreenHeader::setRole(this, ScreenHeader::Role::Bar);
    setFixedHeight(ScreenHeader::kHeight);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("titleLabel"));
    title_->setTextFormat(Qt::PlainText);
    title_->setAlignment(Qt::AlignCenter);
    title_->setFont(ScreenHeader::titleFont());
    QPalette pal = title_->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    title_->setPalette(pal);
    ScreenHeader::setRole(title_, ScreenHeader::Role::Title);
}

void ScreenHeaderBar::setTitle(const QString& title) { title_->setText(title); }

// A replaced control is hidden but neither deleted nor reparented, so the caller keeps it; passing
// the current control again does not hide it.
void ScreenHeaderBar::setLeadingControl(QWidget* control) {
    if (leading_ && leading_ != control)
        leading_->hide();
    leading_ = control;
    if (control) {
        control->setParent(this);
        ScreenHeader::setRole(control, ScreenHeader::Role::Leading);
        control->show();
    }
    layoutParts();
}

void ScreenHeaderBar::setTrailingControl(QWidget* control, int width) {
    if (trailing_ && trailing_ != control)
        trailing_->hide();
    trailing_ = control;
    // Clamped to 0..kTrailingTextWidth: a request for 100 gives 64, and a negative width gives 0.
    trailingWidth_ = std::clamp(width, 0, ScreenHeader::kTrailingTextWidth);
    if (control) {
        control->setParent(this);
        ScreenHeader::setRole(control, ScreenHeader::Role::Trailing);
        control->show();
    }
    layoutParts();
}

// While a widget is set, layoutParts hides the title label; the label keeps its text.
void ScreenHeaderBar::setTitleWidget(QWidget* widget) {
    titleWidget_ = widget;
    if (widget) {
        widget->setParent(this);
        widget->show();
    }
    layoutParts();
}

void ScreenHeaderBar::layoutParts() {
    const int w = width();
    if (leading_)
        leading_->setGeometry(ScreenHeader::leadingRect());
    if (trailing_)
        trailing_->setGeometry(ScreenHeader::trailingRect(w, trailingWidth_));
    const QRect titleRect = ScreenHeader::titleRect(w);
    title_->setGeometry(titleRect);
    title_->setVisible(!titleWidget_);
    if (titleWidget_) {
        // centred on the strip as the label is, at most as wide as its room
        const QSize hint = titleWidget_->sizeHint();
        // Centred on the whole header width, not on titleRect: a hint of 200 in a 390 bar gives x
        // 95. A hint wider than the room is cut to it (286 at width 390).
        const int tw = std::min(std::max(hint.width(), 0), titleRect.width());
        titleWidget_->setGeometry((w - tw) / 2, 0, tw, ScreenHeader::kHeight);
    }
}

// A child's changed size hint reaches the bar as a LayoutRequest, which lays the parts out again.
bool ScreenHeaderBar::event(QEvent* event) {
    // a part asks for another size (the title widget's text changed)
    if (event->type() == QEvent::LayoutRequest)
        layoutParts();
    return QWidget::event(event);
}

void ScreenHeaderBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutParts();
}

// The whole ground is repainted on each paint event, with background_ passed as the cache.
void ScreenHeaderBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    ScreenHeader::paintBackground(painter, rect(), background_);
}

} // namespace tarvo
