#pragma once
// How the hand-written lists (SectionedTableView, LocationTableView) make their rows reachable for
// assistive technology: each row widget carries an accessible name, and the row that the keys move
// to is announced as the focused object, as an item view does for its current index.
#include <QString>

class QWidget;

namespace tarvo {

// The texts of the cell's labels that are not hidden and not empty, in the order the cell made
// them, joined by ", " (rich text read as plain text). Empty without such labels.
QString accessibleTextOfCell(const QWidget* cell);

// Gives `row` the accessible name `name` (set only when it differs).
void nameRow(QWidget* row, const QString& name);
// Tells assistive technology that `row`, the current row of a list with the keyboard focus, is now
// the focused object.
void announceCurrentRow(QWidget* row);

} // namespace tarvo
