/*
 * Paints a label's plain text through a keyed look object and falls back to QLabel's own painting
 * for pictures, rich text, frames or an indent. The key joins every property that changes the
 * painted text, separated by null characters so that neighbouring fields cannot run together.
 */
#include "platform/ui/StaticLabel.h"
#include <QPaintEvent>
#include <QStyle>

namespace tarvo {

void StaticLabel::paintEvent(QPaintEvent* event) {
    // pictures, rich text and framed labels are painted as QLabel paints them
    if (!pixmap().isNull() || textFormat() == Qt::RichText || frameShape() != QFrame::NoFrame || indent() > 0) {
        QLabel::paintEvent(event);
        return;
    }
    // what the painted text depends on
    const QString key = text() + QChar(0) + font().key() + QChar(0) + QString::number(palette().cacheKey()) + QChar(0) +
                        QString::number(static_cast<int>(alignment())) + QChar(0) + QString::number(isEnabled()) +
                        QString::number(wordWrap()) + QChar(0) + QString::number(margin()) + QChar(0) +
                        QString::number(static_cast<int>(layoutDirection()));
    QPainter painter(this);
    look_.draw(painter, size(), key, [this](QPainter& p) {
        p.setFont(font());
        const int m = margin();
        const QRect area = contentsRect().adjusted(m, m, -m, -m);
        // visualAlignment mirrors left and right for right-to-left layouts. TextHideMnemonic keeps
        // ampersand markers from being drawn.
        int flags = static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment())) | Qt::TextHideMnemonic;
        if (wordWrap())
            flags |= Qt::TextWordWrap;
        // isEnabled selects the disabled palette colours, and the colour comes from the label's
        // foreground role.
        style()->drawItemText(&p, area, flags, palette(), isEnabled(), text(), foregroundRole());
    });
}

} // namespace tarvo
