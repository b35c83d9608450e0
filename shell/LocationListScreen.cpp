#include "shell/LocationListScreen.h"

#include "platform/ui/TRColors.h"

#include <QVBoxLayout>

namespace tarvo::locationlist {

QVBoxLayout* makeScreenColumn(QWidget* screen, const QString& objectName) {
    screen->setObjectName(objectName);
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
    QObject::connect(table, &LocationTableView::rowSelected, screen, std::move(rowSelected));
    return table;
}

QColor tableBackground() { return colorWithHex(TRPalette::kPanel); }

} // namespace tarvo::locationlist
