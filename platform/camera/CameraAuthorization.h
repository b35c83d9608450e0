#pragma once
// Permission to use the camera. The status values are the platform's: 0 not yet asked, 1 restricted,
// 2 denied, 3 authorised (the camera feed reports them to its screen as typed states).
//
// The system source asks Qt's permission API where the Qt build has one (Qt 6.5 and later);
// elsewhere a desktop program may use the camera, so the status is authorised. Tests install a
// ScriptedCameraAuthorization.
#include <atomic>
#include <functional>
#include <memory>

namespace tarvo {

enum AVAuthorizationStatus : int {
    AVAuthorizationStatusNotDetermined = 0,
    AVAuthorizationStatusRestricted = 1,
    AVAuthorizationStatusDenied = 2,
    AVAuthorizationStatusAuthorized = 3,
};

class CameraAuthorization {
public:
    virtual ~CameraAuthorization() = default;
    // The camera authorisation status (an AVAuthorizationStatus value; other values may come from
    // a newer system and are treated by callers as they see fit).
    virtual int authorizationStatus() = 0;
    // Asks the user; `completion` gets the answer later, on a thread of the platform's choosing
    // (never inside this call).
    virtual void requestAccess(std::function<void(bool granted)> completion) = 0;

    // The installed source; without one, the system source.
    static CameraAuthorization& shared();
    static void setShared(std::shared_ptr<CameraAuthorization> authorization);

    // The calls the camera code makes, for the video media type.
    static int authorizationStatusForVideo() { return shared().authorizationStatus(); }
    static void requestAccessForVideo(std::function<void(bool granted)> completion) {
        shared().requestAccess(std::move(completion));
    }
};

class SystemCameraAuthorization : public CameraAuthorization {
public:
    int authorizationStatus() override;
    void requestAccess(std::function<void(bool granted)> completion) override;
};

// A status set by the test; a request is answered with `answer` on a thread-pool thread, and the
// status follows the answer. `requests` counts the questions asked. With `setHoldsQuestions(true)`
// a question waits for `answerPendingQuestion` (the user taking their time).
class ScriptedCameraAuthorization : public CameraAuthorization {
public:
    explicit ScriptedCameraAuthorization(int status = AVAuthorizationStatusAuthorized, bool answer = true)
        : status_(status), answer_(answer) {}
    int authorizationStatus() override { return status_; }
    void requestAccess(std::function<void(bool granted)> completion) override;
    void setStatus(int status) { status_ = status; }
    void setAnswer(bool answer) { answer_ = answer; }
    int requests() const { return requests_; }
    void setHoldsQuestions(bool holds) { holds_ = holds; }
    // Answers a held question with `answer`; false when none is waiting.
    bool answerPendingQuestion();

private:
    std::atomic<int> status_;
    std::atomic<bool> answer_;
    std::atomic<int> requests_ = 0;
    bool holds_ = false;
    std::function<void(bool granted)> pending_;
};

} // namespace tarvo
