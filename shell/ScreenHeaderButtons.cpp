/*
 * Builds the header's two leading glyph buttons through one helper. Each button gets an object
 * name, an accessible name, an icon prepared at ScreenHeader's icon side for the normal state, a
 * fixed size equal to the header's leading rectangle, and the leading role. The menu and back
 * makers differ only in name, image and accessible name.
 */
#include "shell/ScreenHeaderButtons.h"

#include "platform/assets/AssetCatalog.h"
#include "platform/assets/AssetNames.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScreenHeader.h"

namespace tarvo {

namespace {
Button* makeGlyphButton(QWidget* parent, const char* name, const char* image, const char* accessibleName) {
    auto* button = new Button(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(QString::fromLatin1(accessibleName));
    const QSize side(ScreenHeader::kIconSide, ScreenHeader::kIconSide);
    button->setImage(AssetCatalog::preparedIcon(QString::fromLatin1(image), side), Button::ControlState::Normal, side);
    // The button takes the size of the whole slot rather than of the icon.
    button->setFixedSize(ScreenHeader::leadingRect().size());
    ScreenHeader::setRole(button, ScreenHeader::Role::Leading);
    return button;
}
} // namespace

Button* makeHeaderMenuButton(QWidget* parent) {
    return makeGlyphButton(parent, "revealButton", kImageRevealIcon, "Menu");
}

Button* makeHeaderBackButton(QWidget* parent) { return makeGlyphButton(parent, "backButton", kImageBackWhite, "Back"); }

} // namespace tarvo
