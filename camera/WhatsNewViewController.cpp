// The what's-new popup: a plain popup whose panel tells what this version brings.
#include "platform/assets/SceneIdentifiers.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Storyboard.h"
#include "shell/LocationPopupStyle.h"
#include "shell/TRColors.h"
#include "shell/TRDesignableButton.h"
#include "shell/TRPopupViewController.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace tarvo {

namespace {

// Builds a fresh popup each time it is called. Widgets added to the panel are parented to it.
ViewController* makeWhatsNew() {
    auto* popup = new TRPopupViewController();
    popup->setObjectName(QStringLiteral("WhatsNewViewController"));
    QWidget* panel = popup->contentView();
    QVBoxLayout* column = locationpopupstyle::makeFormColumn(panel);
    column->addWidget(locationpopupstyle::makeTitle(QStringLiteral("What's New"), panel));
    const QStringList items{
        QStringLiteral("Calibration: drag the sky sideways until the drawn sun or moon lies over the real one."),
        QStringLiteral("Screenshots keep the camera picture behind the paths, and the screen can be recorded."),
        QStringLiteral("Details opens the day's full solar or lunar ephemeris."),
    };
    for (const QString& item : items) {
        // Plain text format, so the item strings are never read as rich text.
        auto* label = new QLabel(QStringLiteral("\u2022  ") + item, panel);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setFont(Fonts::font(QStringLiteral("AvenirNext-Medium"), 15));
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, Qt::white);
        // White text is set through the palette rather than a style sheet.
        label->setPalette(p);
        column->addWidget(label);
    }
    // A small gap separates the list from the button.
    column->addSpacing(4);
    auto* done = locationpopupstyle::makeActionButton(QStringLiteral("Got It"), true, panel);
    done->setObjectName(QStringLiteral("doneButton"));
    // Using the popup as the connection's context means the connection ends when the popup is
    // destroyed.
    QObject::connect(done, &TRDesignableButton::clicked, popup, [popup] { popup->dismiss(); });
    column->addWidget(done);
    return popup;
}

// Built at namespace scope, so it runs during static initialisation and hands makeWhatsNew, with
// the main storyboard and scene identifiers, to SceneRegistrar.
const SceneRegistrar whatsNewRegistrar(kStoryboardMain, kSceneWhatsNewViewController, &makeWhatsNew);

} // namespace

} // namespace tarvo
