#pragma once
// Lets the mouse and keyboard point a simulated device, for machines without motion sensors.
//
// Installed on a widget (the camera sky view): a left-button drag grabs the sky (dragging right turns
// the device left, dragging down tilts it up), a right-button drag turns it about the camera axis;
// keys A/D turn left/right, W/S tilt up/down and Q/E roll by 5 degrees; Home levels the device.
#include "platform/motion/SimulatedDevice.h"
#include <QObject>
#include <QPointF>
#include <memory>

namespace tarvo {

class SimulatedDeviceController : public QObject {
    Q_OBJECT
public:
    // device: the device to move (the shared one when empty). degreesPerPoint: drag sensitivity.
    explicit SimulatedDeviceController(std::shared_ptr<SimulatedDevice> device = {}, QObject* parent = nullptr);

    // Starts following the events of the given object (this controller filters them).
    void attach(QObject* target);
    // Follows only the keys of the given object (a screen whose controls may pass keys up to it).
    void attachKeys(QObject* target);

    double degreesPerPoint() const { return degreesPerPoint_; }
    void setDegreesPerPoint(double d) { degreesPerPoint_ = d; }
    static constexpr double kKeyStepDegrees = 5.0;

signals:
    void poseChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::shared_ptr<SimulatedDevice> device_;
    double degreesPerPoint_ = 0.2;
    QPointF last_;
    Qt::MouseButton dragging_ = Qt::NoButton;
    QObject* keysOnly_ = nullptr;
};

} // namespace tarvo
