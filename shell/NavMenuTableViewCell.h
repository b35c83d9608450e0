#pragma once
// A row of the side menu: a glyph and a title on the panel colour; the selected row turns blue with
// a soft shadow cast inwards from its edges.
#include <QColor>
#include <QIcon>
#include <QPainterPath>
#include <QPointF>
#include <QWidget>

class QLabel;
class QPainter;

namespace tarvo {

// Draws only a shadow along the inside of its bounds.
class InnerShadowView : public QWidget {
    Q_OBJECT
public:
    explicit InnerShadowView(QWidget* parent = nullptr);

    // Clips to `path` and draws the shadow that a fill of `path` in `color` would cast inwards, the
    // fill itself left out (`offset` and `blurRadius` in points; the colour's alpha scales it all).
    static void drawInnerShadowInContext(QPainter& context, const QPainterPath& path, const QColor& shadowColor,
                                         QPointF offset, double blurRadius);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class NavMenuTableViewCell : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 52;

    explicit NavMenuTableViewCell(QWidget* parent = nullptr);

    QLabel* titleLabel() const { return titleLabel_; }
    void setTitleLabel(QLabel* label);
    void setIcon(const QIcon& icon);
    InnerShadowView* innerShadowView() const { return innerShadowView_; }

    bool isSelected() const { return selected_; }
    // The row's colour (0x2486F8 selected, else 0x1F3B58) and the shadow shown exactly when selected.
    void setSelected(bool selected, bool animated = false);

signals:
    // A press and release on the row.
    void tapped();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void layoutParts();
    InnerShadowView* innerShadowView_ = nullptr;
    QLabel* iconLabel_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QIcon icon_;
    bool selected_ = false;
    bool pressed_ = false;
};

} // namespace tarvo
