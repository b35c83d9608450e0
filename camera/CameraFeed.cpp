#include "camera/CameraFeed.h"
#include "platform/camera/CameraAuthorization.h"
#include "platform/system/MainThread.h"
#include "platform/ui/FirstFrame.h"
#include "platform/ui/UiLog.h"
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>

namespace tarvo {

QString zoomButtonTitle(double zoomLevel) {
    const int n = static_cast<int>(zoomLevel + 0.4);
    return n == 0 ? QStringLiteral("0.5x") : QStringLiteral("%1x").arg(n);
}

CameraFeed::CameraFeed(QObject* parent) : QObject(parent) {}

CameraFeed::~CameraFeed() { releaseCaptureSession(); }

// ---------------------------------------------------------------------------------------------
// Running

void CameraFeed::start() {
    if (started_)
        return;
    started_ = true;
    // Finding and opening a camera waits until the first frame is out: the sky comes first. A
    // camera known at once (the simulated one, whose picture is the sky) is part of that frame.
    if (!FirstFrame::isPainted() && CaptureDeviceProvider::shared().listsAtOnce()) {
        ++startCount_;
        startCameraPreview();
    } else {
        FirstFrame::runAfter(this, [this, start = ++startCount_] {
            if (started_ && start == startCount_)
                startCameraPreview();
        });
    }
}

void CameraFeed::stop() {
    stopCameraPreview();
    started_ = false;
}

void CameraFeed::stopCameraPreview() { releaseCaptureSession(); }

// ---------------------------------------------------------------------------------------------
// Permission

void CameraFeed::startCameraPreview() {
    switch (CameraAuthorization::authorizationStatusForVideo()) {
    case AVAuthorizationStatusNotDetermined: {
        QPointer<CameraFeed> self(this);
        CameraAuthorization::requestAccessForVideo([self](bool granted) {
            runOnMainThread([self, granted] {
                if (!self)
                    return;
                if (!granted) {
                    emit self->stateReported(CameraState::Denied);
                    return;
                }
                QTimer::singleShot(100, self.data(), [self] {
                    if (!self)
                        return;
                    // a feed stopped while the user answered starts its camera at the next start
                    const bool active = self->started_ && self->activateCamera();
                    emit self->stateReported(CameraState::Authorized);
                    if (self->started_ && !active)
                        self->reportCameraFailure();
                });
            });
        });
        break;
    }
    case AVAuthorizationStatusRestricted:
        emit stateReported(CameraState::Restricted);
        break;
    case AVAuthorizationStatusAuthorized: {
        const bool active = activateCamera();
        emit stateReported(CameraState::Authorized);
        if (!active)
            reportCameraFailure();
        break;
    }
    default: // denied, and any status this code does not know
        emit stateReported(CameraState::Denied);
        break;
    }
}

void CameraFeed::cameraFailed(const QString& reason) {
    cameraFailureReason_ = reason;
    qCWarning(lcUi).noquote() << "Camera:" << reason;
}

void CameraFeed::reportCameraFailure() {
    if (!cameraFailureReason_.isEmpty())
        emit stateReported(CameraState::Unavailable);
}

// ---------------------------------------------------------------------------------------------
// Lens choice

std::vector<CaptureDevicePtr> CameraFeed::backCameras() {
    return CaptureDeviceDiscoverySession::discoverySessionWithDeviceTypes(
               {CaptureDeviceType::BuiltInTripleCamera, CaptureDeviceType::BuiltInDualWideCamera,
                CaptureDeviceType::BuiltInDualCamera, CaptureDeviceType::BuiltInWideAngleCamera,
                CaptureDeviceType::BuiltInUltraWideCamera, CaptureDeviceType::BuiltInTelephotoCamera},
               CaptureMediaType::Video, CaptureDevicePosition::Back)
        .devices();
}

CaptureDevicePtr CameraFeed::bestAvailableCamera() const {
    const std::vector<CaptureDevicePtr> cameras = backCameras();
    return cameras.empty() ? nullptr : cameras.front();
}

std::vector<CaptureDevicePtr> CameraFeed::allIndividualCameras() const {
    return CaptureDeviceDiscoverySession::discoverySessionWithDeviceTypes(
               {CaptureDeviceType::BuiltInUltraWideCamera, CaptureDeviceType::BuiltInWideAngleCamera,
                CaptureDeviceType::BuiltInTelephotoCamera},
               CaptureMediaType::Video, CaptureDevicePosition::Back)
        .devices();
}

bool CameraFeed::activateCamera() {
    cameraFailureReason_.clear();
    if (activeCamera_) {
        // the lens last used, while the machine still lists it; a webcam unplugged since is
        // forgotten and the lens chosen again
        const std::vector<CaptureDevicePtr> listed = backCameras();
        if (std::any_of(listed.begin(), listed.end(), [this](const CaptureDevicePtr& device) {
                return device->uniqueID() == activeCamera_->uniqueID();
            }))
            return setActiveCamera(activeCamera_);
        activeCamera_.reset();
    }
    const CaptureDevicePtr best = bestAvailableCamera();
    if (!best) {
        cameraFailed(QStringLiteral("No camera was found on this computer."));
        return false;
    }
    const std::vector<double>& factors = best->virtualDeviceSwitchOverVideoZoomFactors();
    availableZoomLevels_ = {1.0};
    availableZoomLevels_.insert(availableZoomLevels_.end(), factors.begin(), factors.end());
    zoomLevelIndex_ = 0;
    CaptureDevicePtr device;
    if (!factors.empty()) {
        hasMultipleCameras_ = true;
        if (best->deviceType() == CaptureDeviceType::BuiltInTripleCamera ||
            best->deviceType() == CaptureDeviceType::BuiltInDualCamera) {
            zoomUITranslationFactor_ = 2.0;
            zoomLevelIndex_ = 1;
        } else {
            zoomUITranslationFactor_ = 1.0;
        }
        availableIndividualCameras_ = allIndividualCameras();
        // Each zoom level needs its lens: lists of unequal length are cut to the shorter one, so
        // no index ever points past the cameras.
        const std::size_t lenses = std::min(availableZoomLevels_.size(), availableIndividualCameras_.size());
        availableZoomLevels_.resize(lenses);
        availableIndividualCameras_.resize(lenses);
        if (lenses < 2) {
            // fewer than two lenses to switch between: the device is used as one lens
            hasMultipleCameras_ = false;
            zoomUITranslationFactor_ = 1.0;
            availableZoomLevels_ = {1.0};
            availableIndividualCameras_ = {best};
            zoomLevelIndex_ = 0;
            device = best;
        } else {
            zoomLevelIndex_ = std::min(zoomLevelIndex_, static_cast<int>(lenses) - 1);
            device = availableIndividualCameras_[static_cast<std::size_t>(zoomLevelIndex_)];
        }
    } else {
        hasMultipleCameras_ = false;
        availableIndividualCameras_ = {best};
        device = best;
    }
    return setActiveCamera(device);
}

void CameraFeed::setFrameReceiver(CaptureVideoDataOutputSampleBufferDelegate* receiver) {
    frameReceiver_ = receiver;
    if (videoOutput_)
        videoOutput_->setSampleBufferDelegate(frameReceiver_, captureQueue_);
}

void CameraFeed::setCaptureView(TRCameraPreviewView* view) {
    if (view == captureView_)
        return;
    CaptureSession* session = captureView_ ? captureView_->session() : nullptr;
    if (captureView_)
        captureView_->setSession(nullptr);
    captureView_ = view;
    if (captureView_)
        captureView_->setSession(session);
    captureLayer_ = (captureView_ && session) ? captureView_->previewLayer() : nullptr;
}

void CameraFeed::releaseCaptureSession() {
    if (captureView_)
        captureView_->setSession(nullptr);
    if (captureSession_)
        captureSession_->invalidate(); // stops now, and a start still on its way does nothing
    captureSession_.reset();
    captureLayer_ = nullptr;
    if (videoOutput_)
        videoOutput_->setSampleBufferDelegate(nullptr, nullptr);
    videoOutput_.reset();
}

bool CameraFeed::setActiveCamera(CaptureDevicePtr device) {
    if (!device) {
        cameraFailed(QStringLiteral("No camera was chosen."));
        return false;
    }
    activeCamera_ = std::move(device);
    // the lens in use stops before the next one opens (a webcam cannot be opened twice)
    releaseCaptureSession();

    std::string error;
    auto input = CaptureDeviceInput::deviceInputWithDevice(activeCamera_, &error);
    if (!input) {
        cameraFailed(QString::fromStdString(error));
        return false;
    }
    // The session lives on this thread; the start block on the pool may hold it last, and then
    // hands it back here to be deleted.
    auto* raw = new CaptureSession;
    std::shared_ptr<CaptureSession> session(raw, [](CaptureSession* s) {
        if (QThread::currentThread() == s->thread())
            delete s;
        else
            s->deleteLater();
    });
    session->setSessionPreset(AVCaptureSessionPresetPhoto);
    if (!session->canAddInput(input)) {
        cameraFailed(QStringLiteral("The camera \"%1\" cannot be used.")
                         .arg(QString::fromStdString(activeCamera_->localizedName())));
        return false;
    }
    session->addInput(input);
    videoOutput_ = std::make_shared<CaptureVideoDataOutput>();
    captureQueue_ = std::make_shared<SerialQueue>("myQueue");
    videoOutput_->setSampleBufferDelegate(frameReceiver_, captureQueue_);
    session->addOutput(videoOutput_);
    captureSession_ = session;
    // A device that fails says so more than once (Qt's camera reports a failed start as an error
    // and then by its start's answer): the screen hears the first failure of a session only.
    connect(raw, &CaptureSession::runtimeError, this, [this, raw, reported = false](const QString& message) mutable {
        if (captureSession_.get() != raw || reported)
            return;
        reported = true;
        cameraFailed(message);
        reportCameraFailure();
    });

    if (captureView_) {
        captureLayer_ = captureView_->previewLayer();
        captureLayer_->setVideoGravity(LayerVideoGravity::ResizeAspectFill);
        captureView_->setSession(raw);
    }
    emit cameraConfigured(); // the screen turns the view's perspective to the lens

    if (FirstFrame::isPainted())
        QThreadPool::globalInstance()->start([session] { session->startRunning(); });
    else
        session->startRunning(); // its first picture goes into the first frame
    return true;
}

double CameraFeed::toggleZoom() {
    if (!hasMultipleCameras_ || availableZoomLevels_.empty())
        return 1.0;
    zoomLevelIndex_ = (zoomLevelIndex_ + 1) % static_cast<int>(availableZoomLevels_.size());
    const float level = static_cast<float>(availableZoomLevels_[static_cast<std::size_t>(zoomLevelIndex_)]);
    const auto index = static_cast<std::size_t>(zoomLevelIndex_);
    if (index < availableIndividualCameras_.size()) {
        cameraFailureReason_.clear();
        if (!setActiveCamera(availableIndividualCameras_[index]))
            reportCameraFailure();
    }
    return static_cast<double>(level) / zoomUITranslationFactor_;
}

} // namespace tarvo
