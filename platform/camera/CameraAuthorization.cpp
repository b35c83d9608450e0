/*
 * Hands the camera code one shared authorisation source, made lazily as the system source unless
 * another was installed first. The system source maps Qt's camera permission onto the platform
 * status values, and reports authorised where no permission API or application object exists. Both
 * the system and scripted sources deliver every answer through the global thread pool, so a
 * completion never runs inside requestAccess.
 */
#include "platform/camera/CameraAuthorization.h"
#include <QCoreApplication>
#include <QThreadPool>
#include <QtGlobal>
#include <mutex>
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
#include <QPermissions>
#endif

namespace tarvo {

namespace {
// Guards `installed`, so that shared() and setShared() may be called from any thread.
std::mutex sharedMutex;
std::shared_ptr<CameraAuthorization> installed;
} // namespace

// The first call with nothing installed creates the system source; later calls return whatever is
// installed at the time.
CameraAuthorization& CameraAuthorization::shared() {
    std::lock_guard lock(sharedMutex);
    if (!installed)
        installed = std::make_shared<SystemCameraAuthorization>();
    return *installed;
}

void CameraAuthorization::setShared(std::shared_ptr<CameraAuthorization> authorization) {
    std::lock_guard lock(sharedMutex);
    installed = std::move(authorization);
}

int SystemCameraAuthorization::authorizationStatus() {
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    // Without a QCoreApplication instance, this falls through to the authorised answer below.
    if (auto* app = QCoreApplication::instance()) {
        switch (app->checkPermission(QCameraPermission{})) {
        case Qt::PermissionStatus::Undetermined:
            return AVAuthorizationStatusNotDetermined;
        case Qt::PermissionStatus::Denied:
            return AVAuthorizationStatusDenied;
        case Qt::PermissionStatus::Granted:
            return AVAuthorizationStatusAuthorized;
        }
    }
#endif
    // no permission system: a desktop program may use the machine's cameras
    return AVAuthorizationStatusAuthorized;
}

void SystemCameraAuthorization::requestAccess(std::function<void(bool granted)> completion) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    if (auto* app = QCoreApplication::instance()) {
        app->requestPermission(QCameraPermission{}, app, [completion](const QPermission& permission) {
            const bool granted = permission.status() == Qt::PermissionStatus::Granted;
            // Posting to the pool keeps the completion off the thread that runs Qt's permission
            // callback.
            QThreadPool::globalInstance()->start([completion, granted] { completion(granted); });
        });
        return;
    }
#endif
    QThreadPool::globalInstance()->start([completion] { completion(true); });
}

void ScriptedCameraAuthorization::requestAccess(std::function<void(bool granted)> completion) {
    ++requests_;
    // A held request replaces any earlier pending one; that earlier completion is dropped and
    // never called.
    if (holds_) {
        pending_ = std::move(completion);
        return;
    }
    const bool granted = answer_;
    status_ = granted ? AVAuthorizationStatusAuthorized : AVAuthorizationStatusDenied;
    QThreadPool::globalInstance()->start([completion, granted] { completion(granted); });
}

} // namespace tarvo

namespace tarvo {

bool ScriptedCameraAuthorization::answerPendingQuestion() {
    if (!pending_)
        return false;
    // The pending completion is moved out and cleared before posting, so a second call with
    // nothing new held returns false.
    auto completion = std::move(pending_);
    pending_ = nullptr;
    const bool granted = answer_;
    status_ = granted ? AVAuthorizationStatusAuthorized : AVAuthorizationStatusDenied;
    QThreadPool::globalInstance()->start([completion, granted] { completion(granted); });
    return true;
}

} // namespace tarvo
