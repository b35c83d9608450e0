#pragma once
// The common frame of the full-screen location lists (saved places, place search): a navy screen
// with a bar on top and the list filling the rest.
#include "shell/LocationTableView.h"

#include <QString>
#include <functional>

class QVBoxLayout;
class QWidget;

namespace tarvo::locationlist {

// Gives `screen` its name and navy background; returns its column, without margins or spacing.
QVBoxLayout* makeScreenColumn(QWidget* screen, const QString& objectName);
// The list ("tableView"), filled from `rowCount` and `cellForRow`; a chosen row goes to `rowSelected`.
LocationTableView* makeTable(QWidget* screen, LocationTableView::RowCount rowCount,
                             LocationTableView::CellForRow cellForRow, std::function<void(int row)> rowSelected);
// The list's own background, set once the screen is loaded.
QColor tableBackground();

} // namespace tarvo::locationlist
