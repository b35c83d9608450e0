#pragma once
// The tutorial's help bubble: a text and a "Skip Tutorial" button on a navy rounded card.
#include "platform/ui/PaintCache.h"
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;

namespace tarvo {

class Button;
class CustomWalkthroughView;

class WalkthroughLabelView : public QWidget {
    Q_OBJECT
public:
    explicit WalkthroughLabelView(QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    CustomWalkthroughView* walkthroughView() const { return walkthroughView_; }
    void setWalkthroughView(CustomWalkthroughView* view) { walkthroughView_ = view; }

    QLabel* textLabel() const { return textLabel_; }
    Button* skipButton() const { return skipButton_; }

    // Forwards to the overlay that holds the bubble.
    void skipTutorial();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void commonInit();
    void layoutSubviews();
    QLabel* textLabel_ = nullptr;
    Button* skipButton_ = nullptr;
    QString text_;
    QPointer<CustomWalkthroughView> walkthroughView_;
    PaintCache look_;
};

} // namespace tarvo
