#pragma once
// The notification centre's store: pending and delivered requests and the authorisation state in
// one SQLite file (WAL, one transaction per change, bound parameters only). Several processes may
// use one file at once; claiming due requests marks them delivered in one transaction, so each is
// delivered by exactly one of them. Thread-safe.
#include "platform/notifications/NotificationTypes.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvo {

class NotificationStore {
public:
    // Opens (or creates, mode 0600, its folder 0700) the store at `file`.
    static std::unique_ptr<NotificationStore> open(const std::filesystem::path& file, std::string* error);
    ~NotificationStore();
    NotificationStore(const NotificationStore&) = delete;
    NotificationStore& operator=(const NotificationStore&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Adds the request, or replaces the one with its identifier (which becomes pending again).
    // Refuses (false, `error`) a trigger whose zone is unknown or an empty identifier. `addedAt` is
    // the moment of adding: a request whose instant already lay in the past then never fires.
    bool addRequest(const NotificationRequest& request, Instant addedAt, std::string* error = nullptr);
    bool removeAllPending(std::string* error = nullptr);
    bool removePending(const std::vector<std::string>& identifiers, std::string* error = nullptr);
    bool removeDelivered(const std::vector<std::string>& identifiers, std::string* error = nullptr);
    // By instant, then identifier.
    std::vector<NotificationRequest> pendingRequests() const;
    // By delivery date.
    std::vector<DeliveredNotification> deliveredNotifications() const;

    // The earliest instant of a pending request that will fire (none when there is none).
    std::optional<Instant> nextFireDate() const;
    // Marks every request due at `now` delivered (at `now`) and returns them, in one transaction.
    // Requests more than `staleAfterSeconds` overdue are dropped instead (a machine that was off).
    std::vector<NotificationRequest> claimDueRequests(Instant now, double staleAfterSeconds);

    NotificationAuthorizationStatus authorizationStatus() const;
    bool setAuthorizationStatus(NotificationAuthorizationStatus status, std::string* error = nullptr);

    std::string lastError() const;

private:
    NotificationStore();
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::filesystem::path path_;
};

} // namespace tarvo
