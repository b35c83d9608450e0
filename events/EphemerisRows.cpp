/*
 * Builds the pieces ephemeris pages are laid out from. Label factories fix face, size and palette
 * colour. EphemerisPanel paints its own rounded background plus hairlines between its visible
 * rows. EphemerisRow lines up an optional accent dot, a wrapping title, a right-aligned value and
 * a bell, or an equally sized empty box. A page makes rows, hands them to a panel with addRow, and
 * the panel's paint pass reads each row's position from its layout.
 */
#include "events/EphemerisRows.h"

#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/PanelPainting.h"
#include "platform/ui/TRColors.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace tarvo {

namespace ephemerisrows {

QLabel* makeLabel(QWidget* parent, const QString& objectName, const QString& face, double points, const QColor& color) {
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    // Plain text keeps a value containing markup characters from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(Fonts::font(face, points));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QLabel* makeCaption(QWidget* parent, const QString& text) {
    QLabel* caption =
        makeLabel(parent, QString(), QStringLiteral("AvenirNext-DemiBold"), 12, colorWithHex(TRPalette::kMoon));
    caption->setText(text);
    caption->setContentsMargins(4, 10, 0, 4);
    return caption;
}

QFont valueFont(double points) {
    // Roboto's figures share one advance width.
    return Fonts::font(QStringLiteral("AvenirNextCondensed-DemiBold"), points);
}

} // namespace ephemerisrows

EphemerisPanel::EphemerisPanel(QWidget* parent) : QWidget(parent) {
    rows_ = new QVBoxLayout(this);
    rows_->setContentsMargins(14, 4, 4, 4);
    rows_->setSpacing(0);
}

void EphemerisPanel::addRow(QWidget* row) { rows_->addWidget(row); }

void EphemerisPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The rounded fill is drawn with antialiasing; it is then switched off so the one-pixel
    // hairlines land crisply on whole pixels.
    fillRoundedPanel(painter, QRectF(rect()), 12, colorWithHex(TRPalette::kPanel));
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QColor hairline(255, 255, 255, 28);
    // A line is drawn at the top of each row except the first, and hidden rows are skipped. For
    // example, with rows A, B (hidden) and C, one line is drawn, at C's top.
    for (int i = 1; i < rows_->count(); ++i) {
        const QWidget* row = rows_->itemAt(i)->widget();
        if (row && row->isVisible())
            painter.fillRect(QRect(14, row->y(), width() - 14, 1), hairline);
    }
}

EphemerisRow::EphemerisRow(const QString& title, const QString& valueObjectName, Button* bell, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    title_ = ephemerisrows::makeLabel(this, valueObjectName + QStringLiteral("Title"),
                                      QStringLiteral("AvenirNext-Medium"), 15);
    title_->setText(title);
    title_->setWordWrap(true); // on a narrow window a long title takes two lines
    title_->setContentsMargins(0, 4, 0, 4);
    value_ = new QLabel(this);
    value_->setObjectName(valueObjectName);
    value_->setTextFormat(Qt::PlainText);
    value_->setFont(ephemerisrows::valueFont(16));
    value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette palette = value_->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    value_->setPalette(palette);
    accent_ = new QLabel(this);
    accent_->setFixedSize(10, 10);
    accent_->hide();
    layout->addWidget(accent_);
    layout->addWidget(title_, 1);
    layout->addWidget(value_);
    if (bell) {
        // The bell is reparented into the row and fixed to the same square as the empty box, so
        // values align.
        bell->setParent(this);
        bell->setFixedSize(ephemerisrows::kBellSize, ephemerisrows::kBellSize);
        layout->addWidget(bell);
    } else {
        // An empty box, not a spacer: a spacer would swallow the spacing before it.
        auto* room = new QWidget(this);
        room->setFixedSize(ephemerisrows::kBellSize, ephemerisrows::kBellSize);
        layout->addWidget(room);
    }
    setMinimumHeight(ephemerisrows::kRowHeight);
}

} // namespace tarvo

namespace tarvo {

void EphemerisRow::setAccent(const QColor& color) {
    // The dot is always drawn at ratio 2, whatever the screen: 20×20 device pixels shown as a
    // 10×10 dot.
    const qreal dpr = 2;
    QPixmap dot(QSize(10, 10) * dpr);
    dot.setDevicePixelRatio(dpr);
    dot.fill(Qt::transparent);
    QPainter painter(&dot);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // An 8-point circle inset by 1 within the 10-point box, so the antialiased edge is not
    // clipped.
    painter.drawEllipse(QRectF(1, 1, 8, 8));
    painter.end();
    accent_->setPixmap(dot);
    accent_->show();
}

} // namespace tarvo
