#pragma once
// The application's notification centre: pending requests kept in a SQLite store, delivered once
// at their instant through the desktop's notification service, and the authorisation to show them.
//
// Every operation is queued on the centre's own worker thread, in call order; completions run
// there too (hop to the GUI thread with runOnMainThread before touching the interface). Due
// requests are claimed on the worker too and shown on the thread of the Qt application object;
// the delegate is asked there how to present a notification while the application is in front.
#include "platform/notifications/NotificationTypes.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvo {

class NotificationPresenter;
class NotificationStore;
class WallClock;

class UserNotificationCenterDelegate {
public:
    virtual ~UserNotificationCenterDelegate() = default;
    // Asked on the GUI thread before a notification is shown while the application is in front;
    // answers a set of NotificationPresentationOption (0: not shown).
    virtual int willPresentNotification(const DeliveredNotification& notification) = 0;
};

class UserNotificationCenter {
public:
    using ErrorCompletion = std::function<void(const std::optional<std::string>& error)>;

    // The application's centre on notificationsDirectory(), with the desktop presenter.
    static UserNotificationCenter& current();
    // Replaces the application's centre (tests); nullptr: the next current() makes a fresh one.
    static void setCurrent(std::shared_ptr<UserNotificationCenter> center);
    // $TARVO_DATA_HOME when set, else $XDG_DATA_HOME/tarvo, else ~/.local/share/tarvo.
    static std::filesystem::path notificationsDirectory();
    // The store file in `directory`.
    static std::filesystem::path storeFile(const std::filesystem::path& directory);

    // A centre on the store in `directory`, showing through
    // `presenter` (nullptr: the desktop's notification service). The clock gives "now" (tests).
    explicit UserNotificationCenter(std::filesystem::path directory,
                                    std::shared_ptr<NotificationPresenter> presenter = nullptr,
                                    std::function<Instant()> clock = nullptr);
    // The same on a wall clock of the caller's (nullptr: the system's), which also wakes delivery.
    UserNotificationCenter(std::filesystem::path directory, std::shared_ptr<NotificationPresenter> presenter,
                           std::shared_ptr<WallClock> clock);
    ~UserNotificationCenter();
    UserNotificationCenter(const UserNotificationCenter&) = delete;
    UserNotificationCenter& operator=(const UserNotificationCenter&) = delete;

    // The store file (and its folder, mode 0700) is made by the first write that stores something
    // (a request, the user's decision): reading and delivering leave a missing store missing.
    // False (with the reason in openError) when the store could not be opened, or its folder can
    // never be made; every operation then reports that error or answers empty.
    bool isOpen() const;
    std::string openError() const;
    // How many times delivery has looked at the store so far (it sleeps until the next fire date
    // or a change of the store's files, and does not poll).
    int looksAtStore() const;

    // --- requests ----------------------------------------------------------------------------
    // Stores the request; a pending request with the same identifier is replaced.
    void addNotificationRequest(NotificationRequest request, ErrorCompletion completion = {});
    // Replaces every pending request with `requests` at once (one transaction), so two programs
    // scheduling at the same moment leave one set. Refused requests are reported by `completion`.
    void replacePendingNotificationRequests(std::vector<NotificationRequest> requests, ErrorCompletion completion = {});
    void removeAllPendingNotificationRequests();
    void removePendingNotificationRequestsWithIdentifiers(std::vector<std::string> identifiers);
    void getPendingNotificationRequests(std::function<void(std::vector<NotificationRequest>)> completion);
    void getDeliveredNotifications(std::function<void(std::vector<DeliveredNotification>)> completion);
    void removeDeliveredNotificationsWithIdentifiers(std::vector<std::string> identifiers);

    // --- authorisation -----------------------------------------------------------------------
    void getNotificationSettings(std::function<void(NotificationAuthorizationStatus)> completion);
    // Asks the user once (an alert on the GUI thread) while the status is not determined; answers
    // at once with the stored decision otherwise.
    void requestAuthorizationWithOptions(
        int options, std::function<void(bool granted, const std::optional<std::string>& error)> completion);
    // The settings page's switch (also used by tests).
    void setAuthorizationStatus(NotificationAuthorizationStatus status);

    // --- delivery ----------------------------------------------------------------------------
    // Not owned; must outlive the centre or be reset to nullptr first.
    void setDelegate(UserNotificationCenterDelegate* delegate);
    UserNotificationCenterDelegate* delegate() const;
    // Whether the application counts as in front (default: the Qt application is active).
    void setApplicationIsActiveProvider(std::function<bool()> provider);
    // Starts delivering due requests (needs the Qt application object; returns false without
    // one): the store is looked at on the worker thread at once, then at the next fire date (ten
    // minutes apart at most) and whenever its files change, and what is due is shown on the GUI thread. The
    // application's centre starts itself on first use.
    bool startDelivering();
    void stopDelivering();
    // Called on the GUI thread after each look of the delivery (once what was due is claimed):
    // the background mode schedules ahead there, so nothing due is replaced before it is told.
    void setAfterLook(std::function<void()> observer);
    // Claims every request due now (in the store, so each is shown by one process) and shows it
    // when the user allowed notifications; a request is marked delivered once a presenter showed
    // it, else given back for another program or a later look. Returns how many were claimed.
    // GUI thread; it waits for the worker (tests and one-off calls: the delivery timer never waits).
    int deliverDueNotifications();

    // Blocks until every operation queued so far has run with its completion (tests, shutdown).
    void waitUntilIdle();

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

} // namespace tarvo
