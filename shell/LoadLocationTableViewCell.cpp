/*
 * Builds one row of the saved places: a vertical layout with the nickname label over the address
 * label, each a LocationLabel with its own font and line limit. The cell is registered with the
 * main storyboard under its cell identifier, so the list can make it by name.
 */
#include "shell/LoadLocationTableViewCell.h"

#include "platform/assets/SceneIdentifiers.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Storyboard.h"
#include "shell/LocationLabel.h"

#include <QVBoxLayout>

namespace tarvo {

// Lets the main storyboard create this cell from kCellLoadLocation.
TARVO_REGISTER_CELL(kStoryboardMain, kCellLoadLocation, LoadLocationTableViewCell);

LoadLocationTableViewCell::LoadLocationTableViewCell(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("LoadLocationCell"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(3);
    nicknameLabel_ = new LocationLabel(this);
    nicknameLabel_->setObjectName(QStringLiteral("nicknameLabel"));
    nicknameLabel_->setFont(Fonts::font(QStringLiteral("AvenirNext-DemiBold"), 18));
    nicknameLabel_->setMaximumLines(2);
    addressLabel_ = new LocationLabel(this);
    addressLabel_->setObjectName(QStringLiteral("addressLabel"));
    addressLabel_->setFont(Fonts::font(QStringLiteral("AvenirNext-Medium"), 14));
    addressLabel_->setMaximumLines(3);
    // Both labels pass mouse presses through to the row, so a press anywhere on the row reaches
    // the list. The nickname is white and the address light grey.
    for (auto* label : {nicknameLabel_, addressLabel_}) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, label == nicknameLabel_ ? QColor(Qt::white) : QColor(0xBE, 0xBE, 0xBE));
        label->setPalette(p);
        label->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        layout->addWidget(label);
    }
}

} // namespace tarvo
