#pragma once
// The common frame of the full-screen location lists (saved places, place search): a navy screen
// with a bar on top and the list filling the rest.
#include "shell/LocationTableView.h"

#include <QString>
#include <functional>
#include <optional>

class QScrollBar;
class QVBoxLayout;
class QWidget;

namespace tarvo {
class Button;
class LocationLabel;
} // namespace tarvo

namespace tarvo::locationlist {

// Gives `screen` its name and navy background; returns its column, without margins or spacing.
QVBoxLayout* makeScreenColumn(QWidget* screen, const QString& objectName);
// The list ("tableView"), filled from `rowCount` and `cellForRow`; a chosen row goes to `rowSelected`.
LocationTableView* makeTable(QWidget* screen, LocationTableView::RowCount rowCount,
                             LocationTableView::CellForRow cellForRow, std::function<void(int row)> rowSelected);
// The list's own background, set once the screen is loaded.
QColor tableBackground();

// The look the lists share: a thin light scroll bar, the white separator lines under rows (from
// this far in from the left), the red delete button uncovered by a swipe, and the grey text in
// the middle of an empty list.
inline constexpr int kSeparatorInset = 16;
QColor separatorColour();
void styleScrollBar(QScrollBar* bar);
Button* makeDeleteButton(QWidget* parent);
LocationLabel* makeEmptyLabel(QWidget* viewport);
// The row Up or Down moves to from `current` (-1: none; from none Down takes the first, Up the
// last) among `count` rows; nullopt for another key or an empty list.
std::optional<int> rowForArrowKey(int key, int current, int count);
// Places the empty list's text in the upper half of the list's viewport.
void placeEmptyLabel(LocationLabel* label, const QWidget* viewport);

} // namespace tarvo::locationlist
