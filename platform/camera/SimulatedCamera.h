#pragma once
// The simulated camera: where the machine has no camera (or TARVO_SIMULATED_CAMERA=1), a plain
// backdrop of sky above and ground below the horizon, drawn for the device attitude that the motion
// layer reports (the simulated device unless the machine has attitude sensors), so the camera
// view always has a picture that moves with the device.
#include "platform/camera/CaptureDevice.h"
#include "platform/motion/DeviceMotionSource.h"
#include "platform/motion/RotationMatrix.h"
#include <QImage>
#include <QObject>
#include <memory>
#include <vector>

class QTimer;

namespace tarvo {

class SimulatedCamera {
public:
    // Frame size (portrait, upright) and rate of the simulated camera.
    static constexpr int kFrameWidth = 540;
    static constexpr int kFrameHeight = 1170;
    static constexpr int kFramesPerSecond = 30;
    // The simulated lens reports no field of view (0), so views use their default; the backdrop is
    // drawn with that default.
    static constexpr float kDrawnFieldOfView = 55.7f;

    // The one simulated back camera: a wide-angle device whose producer draws backdrops.
    static CaptureDevicePtr makeDevice();

    // Draws the backdrop into `image` (any size, a 32-bit format) for a device whose gravity, in
    // device axes and units of g, is `gravity`; `fieldOfView` is the vertical field of view of the
    // portrait picture in degrees. A gravity of zero length (no motion yet) draws a level device.
    static void drawBackdrop(QImage& image, const Acceleration& gravity, float fieldOfView = kDrawnFieldOfView);
};

// Produces backdrop frames on a GUI-thread timer from a motion source of its own.
class SimulatedFrameProducer : public QObject, public CaptureFrameProducer {
    Q_OBJECT
public:
    // source: where the attitude comes from (DeviceMotionSource::makeDefault() when empty).
    explicit SimulatedFrameProducer(std::shared_ptr<DeviceMotionSource> source = {});
    ~SimulatedFrameProducer() override;

    bool start(Deliver deliver, std::string* error) override;
    void stop() override;

    // Draws and delivers one frame now (the timer's step).
    void produceFrame();

private:
    // The kept picture to draw the next frame into: one that nobody else holds, else a new one.
    std::size_t reusablePicture();
    static constexpr std::size_t kKeptPictures = 4;

    std::shared_ptr<DeviceMotionSource> source_;
    Deliver deliver_;
    QTimer* timer_ = nullptr;
    double startTime_ = 0;
    QImage image_;                        // the last backdrop drawn
    std::vector<QImage> pictures_;        // pictures to draw into again once every receiver let go of them
    Acceleration gravity_;                // and the gravity it was drawn for
    std::shared_ptr<void> movementWatch_; // restarts the frames when a still device moves
};

} // namespace tarvo
