/*
 * Builds a search-result row as two stacked labels: a bold white title over a smaller grey
 * subtitle. The cell is registered with the storyboard so the search table can dequeue it by
 * identifier.
 */
#include "shell/LocationSearchTableViewCell.h"

#include "platform/assets/SceneIdentifiers.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Storyboard.h"
#include "shell/LocationLabel.h"

#include <QVBoxLayout>

namespace tarvo {

// Registers this class under the main storyboard's completion-cell identifier, which the search
// table uses to dequeue rows.
TARVO_REGISTER_CELL(kStoryboardMain, kCellSearchCompletion, LocationSearchTableViewCell);

LocationSearchTableViewCell::LocationSearchTableViewCell(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SearchCompletionCell"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 11, 16, 11);
    layout->setSpacing(2);
    addressLineOneLabel_ = new LocationLabel(this);
    addressLineOneLabel_->setObjectName(QStringLiteral("addressLineOneLabel"));
    addressLineOneLabel_->setFont(Fonts::font(QStringLiteral("AvenirNext-DemiBold"), 17));
    addressLineTwoLabel_ = new LocationLabel(this);
    addressLineTwoLabel_->setObjectName(QStringLiteral("addressLineTwoLabel"));
    addressLineTwoLabel_->setFont(Fonts::font(QStringLiteral("AvenirNext-Medium"), 14));
    // One loop styles both labels: the first line is white and the second grey. Both ignore the
    // mouse, so clicks pass through to the row.
    for (auto* label : {addressLineOneLabel_, addressLineTwoLabel_}) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, label == addressLineOneLabel_ ? QColor(Qt::white) : QColor(0xBE, 0xBE, 0xBE));
        label->setPalette(p);
        label->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        layout->addWidget(label);
    }
    // A fixed vertical policy keeps each row at its hinted height instead of stretching to fill
    // the table.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

} // namespace tarvo
