#pragma once
// A phone-style button: a title and an image per state (normal, highlighted, disabled, selected),
// a title colour per state, a background colour, and overridable layout of the two parts.
// Titles are drawn as plain text (no mnemonics, no markup).
#include "platform/ui/PaintCache.h"
#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QMarginsF>
#include <QRectF>
#include <array>

namespace tarvo {

class Button : public QAbstractButton {
    Q_OBJECT
public:
    enum class ControlState { Normal = 0, Highlighted = 1, Disabled = 2, Selected = 3 };
    enum class ContentMode { ScaleToFill, AspectFit, Center };

    explicit Button(QWidget* parent = nullptr);
    explicit Button(const QString& title, QWidget* parent = nullptr);

    // A state without its own title, colour or image uses the normal state's.
    void setTitle(const QString& title, ControlState state = ControlState::Normal);
    QString titleForState(ControlState state) const;
    QString currentTitle() const;
    void setTitleColor(const QColor& color, ControlState state = ControlState::Normal);
    QColor currentTitleColor() const;
    // `pointSize` is the image's size in points; empty: the icon's first available size (or 24x24).
    void setImage(const QIcon& icon, ControlState state = ControlState::Normal, QSizeF pointSize = {});
    QIcon currentImage() const;
    QSizeF currentImageSize() const;

    QFont titleFont() const { return titleFont_; }
    void setTitleFont(const QFont& font);
    QColor backgroundColor() const { return background_; }
    void setBackgroundColor(const QColor& color);
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    Qt::Alignment titleAlignment() const { return titleAlignment_; }
    void setTitleAlignment(Qt::Alignment alignment);
    QMarginsF imageEdgeInsets() const { return imageInsets_; }
    void setImageEdgeInsets(const QMarginsF& insets);
    ContentMode imageContentMode() const { return contentMode_; }
    void setImageContentMode(ContentMode mode);
    // Shrinks the title's font (down to `minimumScaleFactor` of its size) before eliding it.
    void setAdjustsFontSizeToFitWidth(bool adjusts, double minimumScaleFactor = 0.5);

    // The laid-out frames of the title and the image, in the button's coordinates.
    QRectF titleFrame() const {
        ensureLayout();
        return titleFrame_;
    }
    QRectF imageFrame() const {
        ensureLayout();
        return imageFrame_;
    }
    // The sizes the title and the image would like (title: one line of text in the title font).
    QSizeF titleIntrinsicSize() const;
    QSizeF imageIntrinsicSize() const;
    virtual QSizeF intrinsicContentSize() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }

    // Lays the parts out again (also on every resize and content change): when next painted or asked
    // for a frame, so that a button set up in several steps measures its title once, and one never
    // shown never measures it.
    void relayout();

protected:
    // Sets the title and image frames; the default centres image then title side by side.
    virtual void layoutContent();
    // Runs layoutContent if a change asked for it since it last ran (before reading what it sets).
    void ensureLayout() const;
    void setTitleFrame(const QRectF& frame);
    void setImageFrame(const QRectF& frame);
    virtual void paintBackground(QPainter& painter);
    // The look is kept as a picture (see PaintCache) while nothing it depends on changes: a
    // subclass whose own painting changes calls this (it also schedules a repaint).
    void appearanceChanged();
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

    ControlState currentState() const;

private:
    // Background, image and title, as the kept picture shows them.
    void paintAppearance(QPainter& painter);
    static int index(ControlState s) { return static_cast<int>(s); }
    // A frame moved: kept for the paint under way when laid out for it, else painted anew.
    void frameChanged();
    std::array<QString, 4> titles_;
    std::array<bool, 4> hasTitle_{};
    std::array<QColor, 4> colors_;
    std::array<QIcon, 4> images_;
    std::array<QSizeF, 4> imageSizes_;
    QFont titleFont_;
    QColor background_ = Qt::transparent;
    bool selected_ = false;
    bool adjustsFont_ = false;
    double minimumScale_ = 0.5;
    Qt::Alignment titleAlignment_ = Qt::AlignCenter;
    QMarginsF imageInsets_;
    ContentMode contentMode_ = ContentMode::AspectFit;
    QRectF titleFrame_;
    QRectF imageFrame_;
    PaintCache appearance_;
    unsigned appearanceGeneration_ = 0;
    mutable bool layoutPending_ = true;
    mutable bool layingOut_ = false;
    // The title's measured size, for the title and font it was measured with.
    mutable QString measuredTitle_;
    mutable QFont measuredFont_;
    mutable QSizeF measuredSize_;
};

} // namespace tarvo
