#pragma once
// The one image catalogue: every picture the screens use, found by name
// (see AssetNames.h). Pictures are vector drawings compiled into the program
// (SVG) or painted procedurally (the moon phases), and are rendered at the
// requested size times the device pixel ratio, so they are sharp at any density.
//
// Unknown names give a null image and one warning per name; bad sizes or
// ratios give a null image too. Nothing here throws. image() and
// renderMoonPhase() may be called from any thread (a picture being drawn for
// one caller is waited for by another, not drawn twice); pixmap() and icon() need a
// QGuiApplication and belong on the GUI thread, like every QPixmap.

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace tarvo {

class AssetCatalog {
public:
    // How a picture fills a requested size of another aspect ratio.
    enum class AspectMode {
        Fit,     // keep the aspect ratio, centred, transparent margins
        Stretch, // fill the whole size
    };

    // The picture at its natural size (intrinsicSize) for defaultDevicePixelRatio().
    // The image carries its device pixel ratio; deviceIndependentSize() is its size
    // in logical points. Off the GUI thread, prefer the form with an explicit ratio
    // (the default one reads the screens).
    static QImage image(const QString& name);

    // The picture for a view of logicalSize points on a screen of ratio dpr. An
    // empty logicalSize means the natural size. The result has exactly
    // ceil(logicalSize * dpr) pixels and carries dpr.
    static QImage image(const QString& name, QSize logicalSize, qreal dpr, AspectMode mode = AspectMode::Fit);
    // The same for a view measured in fractional points (painted items): each side
    // is rounded up to whole points. Null for an empty or non-finite size.
    static QImage image(const QString& name, QSizeF logicalSize, qreal dpr);

    // The same as a pixmap; dpr 0 means defaultDevicePixelRatio(). Null without a
    // QGuiApplication.
    static QPixmap pixmap(const QString& name, QSize logicalSize = QSize(), qreal dpr = 0,
                          AspectMode mode = AspectMode::Fit);

    // An icon drawn afresh for every size it is asked for. For white glyphs the
    // selected mode and the on state show the blue variant; the disabled mode is
    // faded. Null icon for an unknown name.
    static QIcon icon(const QString& name);
    // The same icon, whose picture at `logicalSize` (in the normal mode, for the primary screen's
    // ratio) starts being drawn at once on the pool: a screen made before its first paint finds its
    // icons drawn, or waits for the one being drawn, rather than drawing them in that paint.
    static QIcon preparedIcon(const QString& name, QSize logicalSize);

    static bool contains(const QString& name);

    // Every name the catalogue resolves, sorted.
    static QStringList allNames();

    // Natural size in logical points; invalid for an unknown name.
    static QSize intrinsicSize(const QString& name);

    // The ratio image(name) renders for: the highest of the screens' ratios and 2,
    // unless set. Setting a value <= 0 (or NaN) goes back to that default.
    static qreal defaultDevicePixelRatio();
    static void setDefaultDevicePixelRatio(qreal dpr);

    // Largest side, in device pixels, that the catalogue renders.
    static constexpr int kMaxPixelSide = 4096;
};

// A moon phase picture: a grey disc with a subtle surface texture, lit over
// illuminatedFraction of its area (0 new .. 1 full; out-of-range values are
// clamped and NaN counts as new), on the right side when waxing and on the
// left when waning; the dark part stays faintly visible and a thin dark rim
// keeps the disc readable on a bright sky. Null image for an empty size, a
// ratio <= 0 or a side over AssetCatalog::kMaxPixelSide.
QImage renderMoonPhase(double illuminatedFraction, bool waxing, QSize logicalSize, qreal dpr);

} // namespace tarvo
