#pragma once
// The camera behind the sky view, owned by the camera screen: it asks for camera permission,
// chooses the back camera's lens, switches lenses for zoom, and runs the capture session whose
// frames go to its frame receiver (the screen) on the serial queue "myQueue" and to the preview
// view it is given (the camera view's picture). It shows nothing itself: it tells what happens
// through its signals, and the screen shows the alerts.
#include "camera/TRCameraPreviewView.h"
#include "platform/camera/CaptureSession.h"
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

namespace tarvo {

// The zoom button's title for a zoom level: "0.5x" below 0.6, else "<n>x" with n = level + 0.4
// truncated.
QString zoomButtonTitle(double zoomLevel);

// What a start attempt found: the camera may not be used (Restricted: the user cannot allow it;
// Denied: the user refused, or a status this code does not know), it may (Authorized), or it may but
// no picture can be had (Unavailable: no back camera, no input for the chosen one, or the camera
// failed while starting or running; cameraFailureReason says which).
enum class CameraState { Restricted, Denied, Authorized, Unavailable };

class CameraFeed : public QObject {
    Q_OBJECT
public:
    explicit CameraFeed(QObject* parent = nullptr);
    ~CameraFeed() override;

    // start (when not started): startCameraPreview once the program's first frame is out, or at once
    // when a camera is known without a search (its picture is then part of that frame). stop:
    // stopCameraPreview; a start still waiting for the first frame or for the user's answer to the
    // permission question opens no camera.
    void start();
    void stop();
    bool isStarted() const { return started_; }

    // Permission, then (when authorised) lens choice and a running session; see the signals.
    void startCameraPreview();
    // Chooses and activates a lens; false (with cameraFailureReason) when no picture can be had.
    bool activateCamera();
    // Stops the session on this thread and drops it; the lens, the zoom lists and the index stay.
    void stopCameraPreview();
    // The first back video device over: triple, dual-wide, dual, wide-angle, ultra-wide, telephoto.
    CaptureDevicePtr bestAvailableCamera() const;
    // The back video devices over: ultra-wide, wide-angle, telephoto.
    std::vector<CaptureDevicePtr> allIndividualCameras() const;
    // Stores the device and builds a new session for it (the old one stops first). False (with
    // cameraFailureReason) when no input can be made for it or the session refuses it.
    bool setActiveCamera(CaptureDevicePtr device);
    const CaptureDevicePtr& activeCamera() const { return activeCamera_; }
    // The next lens; returns its zoom level divided by the zoom translation factor (1.0 and no
    // change with a single lens).
    double toggleZoom();

    CaptureSession* captureSession() const { return captureSession_.get(); }
    CaptureVideoPreviewLayer* captureLayer() const { return captureLayer_; }
    // The preview view the session's pictures are shown in; a new one takes over the running session.
    TRCameraPreviewView* captureView() const { return captureView_; }
    void setCaptureView(TRCameraPreviewView* view);
    bool hasMultipleCameras() const { return hasMultipleCameras_; }
    // Who is handed the camera frames (the screen). Setting another (or nullptr) detaches the running
    // session's frame delivery from the old one and waits for a frame being handed to it.
    CaptureVideoDataOutputSampleBufferDelegate* frameReceiver() const { return frameReceiver_; }
    void setFrameReceiver(CaptureVideoDataOutputSampleBufferDelegate* receiver);
    const std::vector<double>& availableZoomLevels() const { return availableZoomLevels_; }
    const std::vector<CaptureDevicePtr>& availableIndividualCameras() const { return availableIndividualCameras_; }
    int zoomLevelIndex() const { return zoomLevelIndex_; }
    double zoomUITranslationFactor() const { return zoomUITranslationFactor_; }
    // Why the last activation gave no picture (empty when it did).
    const QString& cameraFailureReason() const { return cameraFailureReason_; }
    // The serial queue the frames are handed over on ("myQueue").
    const std::shared_ptr<SerialQueue>& captureQueue() const { return captureQueue_; }

signals:
    // A session was built for activeCamera(), before it starts running: read hasMultipleCameras.
    void cameraConfigured();
    // After every start attempt: Restricted, Denied or Authorized; Unavailable follows Authorized
    // when no picture can be had, and comes alone when a running camera fails.
    void stateReported(tarvo::CameraState state);

private:
    void cameraFailed(const QString& reason);
    void reportCameraFailure();
    void releaseCaptureSession();
    // The back video devices over all lens types, best first.
    static std::vector<CaptureDevicePtr> backCameras();

    bool started_ = false;
    unsigned startCount_ = 0; // a camera start queued behind the first frame belongs to this start only
    std::shared_ptr<CaptureSession> captureSession_;
    CaptureVideoPreviewLayer* captureLayer_ = nullptr;
    std::vector<double> availableZoomLevels_;
    std::vector<CaptureDevicePtr> availableIndividualCameras_;
    int zoomLevelIndex_ = 0;
    double zoomUITranslationFactor_ = 1.0;
    bool hasMultipleCameras_ = false;
    CaptureVideoDataOutputSampleBufferDelegate* frameReceiver_ = nullptr;
    QPointer<TRCameraPreviewView> captureView_;
    CaptureDevicePtr activeCamera_;
    std::shared_ptr<CaptureVideoDataOutput> videoOutput_;
    std::shared_ptr<SerialQueue> captureQueue_;
    QString cameraFailureReason_;
};

} // namespace tarvo
