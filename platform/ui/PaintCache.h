#pragma once
// What a control paints, kept as a picture at the screen's ratio: controls laid over a moving
// picture are painted again at every frame of it although they look the same, and copying a
// picture costs far less than filling translucent shapes and laying out text again. The owner
// names what its look depends on in a key; a new key, size or ratio paints the picture anew. The
// window's first frame is painted directly (see FirstFrame): the pictures are made from the next paint.
#include <QImage>
#include <QPainter>
#include <QSize>
#include <QString>
#include <functional>

namespace tarvo {

class PaintCache {
public:
    // Draws the kept picture at the origin of `onto`, first painting it with `paint` (in the
    // control's own coordinates, on a transparent picture) when `key` or `size` differs from the
    // kept one's or the painter's device has another ratio.
    void draw(QPainter& onto, QSize size, const QString& key, const std::function<void(QPainter&)>& paint);
    // The screen ratio of what `painter` paints on, also when a widget's painting is redirected
    // into a picture (a grab), where the painter's device is the widget.
    static qreal ratioOf(const QPainter& painter);
    // Whether the window's first frame is painted directly (the default) or through the picture
    // as every later frame: a look that blends a picture over a translucent background comes out a
    // unit apart in some pixels when painted straight onto the screen.
    void setPaintsFirstFrameDirectly(bool direct) { firstFrameDirect_ = direct; }
    // Forgets the picture (the next draw paints anew).
    void clear() { picture_ = QImage(); }
    // Pictures painted so far (tests).
    int paints() const { return paints_; }

private:
    QImage picture_;
    QString key_;
    int paints_ = 0;
    bool firstFrameDirect_ = true;
};

} // namespace tarvo
