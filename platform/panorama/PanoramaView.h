#pragma once
// The street-level panorama view: shows a panorama of the panorama service through a rectilinear
// camera (drag to turn, wheel or pinch to zoom, arrow keys), with an arrow toward each neighbour
// that walks there when clicked. With the focus, the arrow most nearly ahead is ringed and Return
// (or Space) walks along it.
//
// Moves near a coordinate look the panorama up on a worker thread and report on the GUI thread,
// always after the call returns: exactly one success (the moved-to-panorama callback) or failure
// per move. A new move replaces one still pending; the replaced one reports nothing.
#include "platform/panorama/PanoramaCamera.h"
#include "platform/panorama/PanoramaRenderer.h"
#include "platform/panorama/PanoramaService.h"

#include <QPointer>
#include <QThreadPool>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tarvo {

class PanoramaView;

struct PanoramaError {
    std::string message;
};

struct PanoramaCoordinate {
    double latitude = 0;
    double longitude = 0;
};

class PanoramaViewDelegate {
public:
    virtual ~PanoramaViewDelegate() = default;
    // The camera's direction or zoom changed.
    virtual void panoramaView(PanoramaView* view, const PanoramaCamera& didMoveCamera) {
        (void)view, (void)didMoveCamera;
    }
    // A requested move succeeded, or the user walked to another panorama.
    virtual void panoramaView(PanoramaView* view, const Panorama& didMoveToPanorama) {
        (void)view, (void)didMoveToPanorama;
    }
    // No panorama was found near the coordinate of a requested move.
    virtual void panoramaView(PanoramaView* view, const PanoramaError& error,
                              const PanoramaCoordinate& onMoveNearCoordinate) {
        (void)view, (void)error, (void)onMoveNearCoordinate;
    }
    // A tap that hit no arrow.
    virtual void panoramaView(PanoramaView* view, QPointF didTap) { (void)view, (void)didTap; }
};

class PanoramaView : public QWidget {
    Q_OBJECT
public:
    // service: nullptr for PanoramaService::shared().
    explicit PanoramaView(PanoramaService* service = nullptr, QWidget* parent = nullptr);
    ~PanoramaView() override;

    PanoramaViewDelegate* delegate() const { return delegate_; }
    void setDelegate(PanoramaViewDelegate* delegate) { delegate_ = delegate; }

    // Moves to the nearest outdoor panorama (within kPanoramaOutdoorRadiusMetres).
    void moveNearCoordinate(double latitude, double longitude);
    // Moves to the nearest panorama within `radius` metres.
    void moveNearCoordinate(double latitude, double longitude, int radius);
    // Walks to a neighbour (as a click on its arrow does).
    void moveToPanorama(const std::string& panoramaID);

    const std::optional<Panorama>& panorama() const { return panorama_; }
    const PanoramaCamera& camera() const { return camera_; }
    // A look-up or a photo is being read; the view shows a loading notice meanwhile.
    bool isLoading() const { return loading_; }
    QWidget* loadingIndicator() const { return loadingIndicator_; }
    // Sets the camera (normalised) and reports the move when it changed.
    void setCamera(const PanoramaCamera& camera);

    // The point of a heading and pitch (degrees) in this view; (NaN, NaN) behind the camera.
    QPointF pointForOrientation(double heading, double pitch) const;

    // The view's picture of the panorama (no arrows), at `dpr` pixels per point.
    QImage renderPanorama(double dpr);
    PanoramaRenderer& renderer() { return renderer_; }

    // Where the arrow toward a neighbour is drawn; (NaN, NaN) when not shown.
    QPointF arrowCentre(const PanoramaLink& link) const;
    // The shown arrow whose heading is nearest the camera's (what Return walks along); none: nullptr.
    const PanoramaLink* linkAhead() const;
    static constexpr double kArrowPitch = -28;
    static constexpr double kArrowRadius = 22;

    // A panorama's photo laid out as the renderer keeps it (PanoramaRenderer::readPadded), at most
    // 4096 x 2048 (larger photos are decoded straight to that size); null when it cannot be read.
    static QImage loadPhoto(const std::string& path);

    // The worker that looks panoramas up and loads their photos, one request at a time in order.
    static QThreadPool& lookupPool();
    // Waits until the looked-up panoramas of every view have been handed to the GUI thread (tests).
    static void waitForPendingWork();

signals:
    // A move near a coordinate was asked for (radius -1: outdoor only).
    void moveRequested(double latitude, double longitude, int radius);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Reads the photo of the panorama shown again (after the view was put away).
    void reloadPhoto();
    void setLoading(bool loading);
    struct Loaded;
    void requestNear(double latitude, double longitude, double radius, int reportedRadius);
    // Fills a look-up's result on the look-up worker.
    using LookUpWork =
        std::function<void(PanoramaService& service, const std::filesystem::path& folder, Loaded& loaded)>;
    // Runs `work` on the look-up worker and hands its result to deliver() on the GUI thread.
    void lookUp(unsigned generation, LookUpWork work);
    void deliver(unsigned generation, std::shared_ptr<Loaded> loaded);
    void zoomBy(double factor);
    const PanoramaLink* arrowAt(QPointF point) const;

    PanoramaService* service_;
    PanoramaViewDelegate* delegate_ = nullptr;
    QWidget* loadingIndicator_ = nullptr;
    bool loading_ = false;
    PanoramaRenderer renderer_;
    PanoramaCamera camera_;
    std::optional<Panorama> panorama_;
    unsigned generation_ = 0;
    bool putAway_ = false; // hidden (not minimised): the photo is not kept
    QPointF pressPoint_;
    QPointF lastDragPoint_;
    bool pressed_ = false;
    bool dragged_ = false;
};

} // namespace tarvo
