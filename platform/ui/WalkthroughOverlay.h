#pragma once
// The walkthrough overlay: a layer over the whole content of the window that dims everything but
// a set of rounded holes cut around chosen widgets. Mouse events inside a hole reach the widget
// beneath; everywhere else the overlay takes them. Only one walkthrough runs at a time.
#include "platform/ui/PaintCache.h"

#include <QColor>
#include <QPainterPath>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <utility>
#include <vector>

namespace tarvo {

struct WalkthroughHole {
    QPointer<QWidget> view; // the widget the hole shows, at its current place on screen
    double paddingX = 0;    // added on the left and on the right (negative shrinks the hole)
    double paddingY = 0;    // added at the top and at the bottom
    double cornerRadius = 0;
};

class WalkthroughOverlay : public QWidget {
    Q_OBJECT
public:
    explicit WalkthroughOverlay(QWidget* parent = nullptr);
    ~WalkthroughOverlay() override;

    QColor dimColor() const { return dim_; }
    void setDimColor(const QColor& color);

    // Adds holes to those already cut; the first control shown in them takes the focus.
    void cutHoles(const std::vector<WalkthroughHole>& holes);
    void removeAllHoles();
    const std::vector<WalkthroughHole>& holes() const { return holes_; }
    // The holes' rectangles in the overlay's coordinates (hidden or deleted widgets give none).
    std::vector<QRectF> holeRects() const;

    // Recomputes the holes from the widgets' current places (done on every move and resize of
    // the widgets and the overlay; call it after changing layouts by hand).
    void refreshHoles();

    // Esc while this walkthrough runs (keys reach only its controls and holes); the tutorial
    // skips, as its Skip does. Nothing happens by default.
    virtual void escapePressed() {}

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    friend class Walkthrough;
    void watch(QWidget* w);
    // The first control shown in a hole takes the focus, unless a control shown in one has it.
    void focusFirstHole();
    std::vector<std::pair<QRectF, double>> visibleHoles() const;
    QColor dim_ = QColor(0, 0, 0, 204);
    std::vector<WalkthroughHole> holes_;
    std::vector<QPointer<QWidget>> watched_;
    bool refreshing_ = false;
    // The dimmed area: the overlay less the holes (made again when they or the size change), and
    // its look at the screen's ratio, kept while they stay.
    QPainterPath dimmed_;
    PaintCache look_;
};

// The running walkthrough, reachable from any screen.
class Walkthrough {
public:
    // Lays `overlay` over the content of the current phone window (or the active window), above
    // every screen, and takes ownership of it. A walkthrough already running is finished first.
    static void start(WalkthroughOverlay* overlay);
    static bool isRunning();
    static WalkthroughOverlay* runningOverlay();
    // Removes the overlay (faded out) and deletes it; nothing is running afterwards.
    static void finish();
    // Puts the running overlay back on top (after a screen was presented above it).
    static void raiseIfRunning();
    // Gives the focus to the step's own control unless it is already there or on the tutorial's
    // controls (a popup that closed gave it back to a control the overlay covers).
    static void focusStepIfCovered();
};

} // namespace tarvo
