#pragma once
// A slippy map in Web Mercator: raster tiles from a tile source (tile server or MBTiles file), the
// vector basemap wherever a tile cannot be had, a marked place, and the source's attribution small in
// the bottom-right corner. Region and span, fitting a region to the view, animated moves, a camera
// heading, the visible map rectangle, and a delegate told after every region change whether the
// change was an animated move of the program or the user's own (drag, wheel, pinch, keys).
//
// Gestures: drag to pan, wheel or pinch to zoom about the pointer, arrows pan, + and - zoom.
#include "platform/map/MapGeometry.h"
#include "platform/map/TileSource.h"
#include <QCache>
#include <QFont>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tarvo {

class MapView;
class VectorBasemap;

class MapViewDelegate {
public:
    virtual ~MapViewDelegate() = default;
    virtual void mapViewRegionDidChangeAnimated(MapView* mapView, bool animated) = 0;
};

class MapView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMinimumZoom = 1.0;
    static constexpr double kMaximumZoom = 20.0;
    static constexpr double kTileSize = 256.0;
    // Device pixels a side of the largest scaled copy of a tile kept between frames.
    static constexpr int kMaximumScaledTileSide = 1024;

    explicit MapView(QWidget* parent = nullptr);
    ~MapView() override;

    // --- region and camera -------------------------------------------------------------------------
    MapCoordinateRegion region() const;
    // Shows at least the whole region (the span grows along one side to fit the view's shape).
    void setRegion(const MapCoordinateRegion& region, bool animated);
    // The region the view would show for `region`: same centre, span fitted to the view's shape.
    MapCoordinateRegion regionThatFits(const MapCoordinateRegion& region) const;
    MapCoordinate centerCoordinate() const;
    void setCenterCoordinate(const MapCoordinate& coordinate, bool animated);
    // The map rectangle the view shows (the bounding rectangle when the map is turned).
    MapRect visibleMapRect() const;
    // Degrees clockwise from north of the direction shown up.
    double cameraHeading() const { return heading_; }
    void setCameraHeading(double heading);
    double zoomLevel() const { return zoom_; }
    void setZoomLevel(double zoom);

    bool isRotateEnabled() const { return rotateEnabled_; }
    void setRotateEnabled(bool enabled) { rotateEnabled_ = enabled; }
    bool showsCompass() const { return showsCompass_; }
    void setShowsCompass(bool shows) { showsCompass_ = shows; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
    bool isZoomEnabled() const { return zoomEnabled_; }
    void setZoomEnabled(bool enabled) { zoomEnabled_ = enabled; }

    MapViewDelegate* delegate() const { return delegate_; }
    void setDelegate(MapViewDelegate* delegate) { delegate_ = delegate; }

    // View point of a map point and back (the view's own coordinates).
    QPointF viewPointForMapPoint(const MapPoint& point) const;
    MapPoint mapPointForViewPoint(const QPointF& point) const;

    // --- content -----------------------------------------------------------------------------------
    // The raster source (owned); none: the vector basemap everywhere.
    void setTileSource(std::unique_ptr<TileSource> source);
    TileSource* tileSource() const { return source_.get(); }
    // The place marked on the map; none hides the mark.
    void setMarkedCoordinate(std::optional<MapCoordinate> coordinate);
    std::optional<MapCoordinate> markedCoordinate() const { return marked_; }
    // The attribution shown now: of what the last frame drew (the source's tiles, the basemap, both).
    QString attributionText() const;

    // What the last frame drew: tiles from the source, tiles of the vector basemap where the source
    // failed, and tiles still loading (the basemap shown under them until they come); and the
    // pictures of tiles the view holds after it (KiB).
    struct FrameStats {
        int rasterTiles = 0;
        int vectorTiles = 0;
        int loadingTiles = 0;
        int basemapTiles = 0; // tiles where the basemap's picture was drawn (failed or still loading)
        int standInTiles = 0; // of those, shown from another level's pictures while theirs is drawn
        qint64 heldKiB = 0;
    };
    // The notice said over the map while the source gives no tiles (offline, a file that cannot be
    // read), naming the basemap shown instead; empty while the source works.
    QString noticeText() const;
    // What is drawn over the map (in the view's coordinates): true when a box there would hide some
    // of it. The notice takes the first place of the bottom middle, the top middle and the four
    // corners that hides nothing (the bottom middle when every place would).
    void setNoticeKeepsClearOf(std::function<bool(const QRectF&)> covers) { noticeCovers_ = std::move(covers); }
    // Told the height a notice needs at the bottom of the view when no place was free (the drawing
    // may then make room there), and 0 once there is no notice.
    void setNoticeNeedsRoom(std::function<void(double)> needs) { noticeNeedsRoom_ = std::move(needs); }
    // Where the last frame put the notice (empty without one).
    QRectF lastNoticeRect() const { return noticeRect_; }
    FrameStats lastFrame() const { return frame_; }
    // The tiles the view wants now, most needed first: the visible ones, then a ring around them.
    std::vector<TileKey> wantedTiles() const;
    int tileZoom() const;

    void drawMap(QPainter& painter, const QRectF& rect);

    static QColor neutralGroundColor() { return QColor(0xE8, 0xE6, 0xE1); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    void regionChanged();
    void userChangedRegion();
    void animateTo(MapPoint centre, double zoom);
    void zoomAbout(const QPointF& viewPoint, double factor);
    void panByView(const QPointF& delta);
    double scale() const; // view points per map point
    void tileLoaded(TileKey key, const QImage& image);
    void tileFailed(TileKey key);
    // A town's dot and name (see drawMap): the picture, its top-left corner from the town's point, and
    // the name's rectangle from the town's point (for keeping names apart).
    struct TownLabel {
        QImage image;
        QPointF offset;
        QRectF label;
    };
    // The label held for the town; unless `drawNow`, a label not held yet is asked of the basemap
    // thread (none now).
    const TownLabel* townLabel(const QString& name, qreal dpr, bool drawNow = true);
    // Draws a label; on any thread.
    static TownLabel makeTownLabel(const QString& name, QFont font, qreal dpr);
    // The basemap's picture of the tile for `size` points on the screen (see drawMap). Unless
    // `drawNow`, only one held already: a tile with none is asked of the basemap thread (none now).
    const QImage* vectorTile(const TileKey& key, const QSizeF& size, qreal dpr, bool zooming, bool drawNow = true);
    // Basemap tiles and town labels drawn on a thread of their own while a gesture goes on, so that
    // no frame of it waits for their drawing: the frames show the neighbouring levels' pictures (and
    // no new names) meanwhile.
    struct BasemapDrawing {
        struct Tile {
            TileKey key;
            QSize pixels;
            qreal dpr = 1;
            QImage image;
        };
        struct Label {
            QString name;
            QFont font;
            qreal dpr = 1;
            TownLabel made;
        };
        std::mutex mutex;
        std::vector<Tile> wanted; // to draw, in order (labels first)
        std::vector<Label> wantedLabels;
        std::vector<Tile> drawn; // drawn, for the next frame to take
        std::vector<Label> drawnLabels;
        std::optional<TileKey> busy; // being drawn now
        QString busyLabel;
        bool running = false;
    };
    // Asks the thread for the frame's missing tiles and labels (replacing what it was still to draw).
    void drawBasemapInBackground();
    // Keeps what the thread drew: tiles of the level in view, labels, at the pixel ratio.
    void takeBasemapDrawn(int z, qreal dpr);
    bool drawStandIn(QPainter& painter, const TileKey& key, const QRectF& target);
    void trimTileCaches(int z, long long tiles, double pixels, bool gesture);
    // Draws a tile into `target`; unless `asIs`, from a copy scaled once to the target's pixels, or,
    // for a tile shown larger than kMaximumScaledTileSide (zoomed past the source's deepest level),
    // only its part within `visible`, scaled while painting; while `zooming`, a picture of another
    // size is scaled while painting (no copy is made for a size that lasts one frame).
    void drawTile(QPainter& painter, const QRectF& target, const QRectF& visible, quint64 key, const QImage& image,
                  bool asIs, qreal dpr, bool zooming = false);
    void drawNotice(QPainter& painter, const QRectF& rect, const QString& text);
    std::function<bool(const QRectF&)> noticeCovers_;
    std::function<void(double)> noticeNeedsRoom_;
    double noticeRoomAsked_ = 0;
    QRectF noticeRect_;

    MapPoint centre_{kMapWorldSize / 2, kMapWorldSize / 2};
    double zoom_ = 3.0;
    double heading_ = 0.0;
    bool rotateEnabled_ = false;
    bool showsCompass_ = false;
    bool scrollEnabled_ = true;
    bool zoomEnabled_ = true;
    MapViewDelegate* delegate_ = nullptr;
    std::unique_ptr<TileSource> source_;
    const VectorBasemap* basemap_ = nullptr;
    std::optional<MapCoordinate> marked_;
    // The region last set, kept fitted to the view's size until the zoom is changed otherwise.
    std::optional<MapCoordinateRegion> fittedRegion_;

    QCache<quint64, QImage> raster_;
    QCache<quint64, QImage> vector_;
    QCache<quint64, QImage> scaled_; // tiles scaled to their size on the screen
    QCache<QString, TownLabel> townLabels_;
    qreal townLabelDpr_ = 0;
    qreal vectorDpr_ = 0;
    double lastFrameZoom_ = -1;
    QElapsedTimer zoomChanged_;       // since the zoom of the frames last changed
    QTimer settle_;                   // a frame at rest after a zoom, with the basemap drawn at its size
    bool basemapScaled_ = false;      // a basemap tile of the frame was scaled from another size
    QHash<quint64, qint64> failedAt_; // tiles the source could not give, and when
    std::vector<TileKey> lastWanted_;
    FrameStats frame_;

    bool dragging_ = false;
    bool dragMoved_ = false;
    QPointF dragLast_;
    int animationGeneration_ = 0;

    std::vector<BasemapDrawing::Tile> basemapMissing_; // the frame's tiles without a picture
    std::vector<BasemapDrawing::Label> labelsMissing_; // and its towns without a label
    std::shared_ptr<BasemapDrawing> basemapDrawing_ = std::make_shared<BasemapDrawing>();
    QThreadPool basemapThread_; // last: it is stopped before the rest goes
};

} // namespace tarvo
