#pragma once
// A button whose corner radius, border width and border colour are set by its scene.
#include "platform/ui/Button.h"

namespace tarvo {

class TRDesignableButton : public Button {
    Q_OBJECT
public:
    explicit TRDesignableButton(QWidget* parent = nullptr);
    explicit TRDesignableButton(const QString& title, QWidget* parent = nullptr);

    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double width);
    QColor borderColor() const { return borderColor_; }
    void setBorderColor(const QColor& color);

protected:
    void paintBackground(QPainter& painter) override;

private:
    double cornerRadius_ = 0;
    double borderWidth_ = 0;
    QColor borderColor_;
};

// A plain view of the scenes, with no behaviour of its own.
class TRDesignableView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
};

} // namespace tarvo
