#pragma once
// The application's first screen: the side-menu container with the navigation menu as its rear
// screen and the camera sky view as its first front screen. A scene that is not registered gets a
// stand-in: an empty navy menu, or a plain screen saying which module is missing.
#include "platform/ui/RevealViewController.h"

#include <QString>

namespace tarvo {

// A screen of the application's navy with, optionally, one line of text in its middle.
class PlaceholderScreen : public ViewController {
    Q_OBJECT
public:
    explicit PlaceholderScreen(const QString& text = QString(), QWidget* parent = nullptr);
    QString text() const { return text_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

// Makes the side-menu container. The camera screen made here is registered with the application
// delegate (when one is installed and has none yet).
RevealViewController* makeFirstScreen();

} // namespace tarvo
