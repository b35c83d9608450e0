/*
 * Builds the pieces the full-screen location lists share: a navy screen column without margins,
 * the table wired to its data callbacks and row choice, the thin scroll bar, the red delete
 * button, and the grey empty-list text with its placement. rowForArrowKey holds the pure
 * arithmetic of moving a selection with Up and Down. Each maker returns a new widget parented to
 * the widget it is given.
 */
#include "shell/LocationListScreen.h"

#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/TRColors.h"
#include "shell/LocationLabel.h"

#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace tarvo::locationlist {

QVBoxLayout* makeScreenColumn(QWidget* screen, const QString& objectName) {
    screen->setObjectName(objectName);
    // Without auto fill the palette's Window colour would not be painted behind the screen.
    screen->setAutoFillBackground(true);
    QPalette palette = screen->palette();
    palette.setColor(QPalette::Window, colorWithHex(TRPalette::kNavy));
    screen->setPalette(palette);

    auto* layout = new QVBoxLayout(screen);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

LocationTableView* makeTable(QWidget* screen, LocationTableView::RowCount rowCount,
                             LocationTableView::CellForRow cellForRow, std::function<void(int row)> rowSelected) {
    auto* table = new LocationTableView(screen);
    table->setObjectName(QStringLiteral("tableView"));
    table->setDataSource(std::move(rowCount), std::move(cellForRow));
    // The screen is the connection's context, so the row callback is disconnected once the screen
    // is destroyed.
    QObject::connect(table, &LocationTableView::rowSelected, screen, std::move(rowSelected));
    return table;
}

QColor tableBackground() { return colorWithHex(TRPalette::kPanel); }

// White at 38 of 255 alpha, a faint line on the navy panel.
QColor separatorColour() { return {255, 255, 255, 38}; }

void styleScrollBar(QScrollBar* bar) {
    // A thin light bar over the list instead of the desktop's grey trough.
    bar->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 6px; margin: 2px 1px 2px 0; }"
        " QScrollBar::handle:vertical { background: rgba(255, 255, 255, 80); border-radius: 2px; min-height: 32px; }"
        " QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        " QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
}

Button* makeDeleteButton(QWidget* parent) {
    auto* button = new Button(QStringLiteral("Delete"), parent);
    button->setTitleColor(Qt::white);
    button->setBackgroundColor(QColor(0xE6, 0x00, 0x26));
    button->setTitleFont(Fonts::font(QStringLiteral("AvenirNext-DemiBold"), 16));
    return button;
}

LocationLabel* makeEmptyLabel(QWidget* viewport) {
    auto* label = new LocationLabel(viewport);
    label->setAlignment(Qt::AlignCenter);
    label->setMaximumLines(2);
    label->setFont(Fonts::font(QStringLiteral("AvenirNext-Medium"), 17));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0xBE, 0xBE, 0xBE));
    label->setPalette(palette);
    label->hide();
    return label;
}

void placeEmptyLabel(LocationLabel* label, const QWidget* viewport) {
    // The label sits 24 points in from each side over the upper half. A 400 by 600 viewport gives
    // (24, 0, 352, 300), and a viewport under 48 wide gives a width of 0.
    label->setGeometry(24, 0, std::max(0, viewport->width() - 48), std::max(0, viewport->height() / 2));
    // Raised so it is drawn above the viewport's rows.
    label->raise();
}

// Examples with 5 rows: Down from 4 stays at 4, Up from 0 stays at 0, Up from -1 goes to 4, and
// Down from -1 goes to 0.
std::optional<int> rowForArrowKey(int key, int current, int count) {
    if (count <= 0 || (key != Qt::Key_Down && key != Qt::Key_Up))
        return std::nullopt;
    if (key == Qt::Key_Down)
        return current < 0 ? 0 : std::min(current + 1, count - 1);
    return current < 0 ? count - 1 : std::max(current - 1, 0);
}

} // namespace tarvo::locationlist
