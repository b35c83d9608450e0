/*
 * Builds a row's accessible name from the visible labels of its cell, sets it on the row widget,
 * and sends a Qt accessibility Focus event for the row that the keys moved to.
 */
#include "platform/ui/RowAccessibility.h"

#include <QAccessible>
#include <QLabel>
#include <QTextDocumentFragment>
#include <QWidget>

namespace tarvo {

QString accessibleTextOfCell(const QWidget* cell) {
    if (!cell)
        return QString();
    QStringList parts;
    // findChildren searches the whole subtree, so nested labels count too. Rich text is turned
    // into plain text and whitespace collapsed before empty texts are dropped.
    for (const QLabel* label : cell->findChildren<QLabel*>()) {
        if (label->isHidden())
            continue;
        QString text = label->text();
        if (Qt::mightBeRichText(text))
            text = QTextDocumentFragment::fromHtml(text).toPlainText();
        text = text.simplified();
        if (!text.isEmpty())
            parts << text;
    }
    return parts.join(QStringLiteral(", "));
}

void nameRow(QWidget* row, const QString& name) {
    if (row && row->accessibleName() != name)
        row->setAccessibleName(name);
}

void announceCurrentRow(QWidget* row) {
    if (!row)
        return;
    QAccessibleEvent event(row, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

} // namespace tarvo
