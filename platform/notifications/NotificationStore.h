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
    // Opens (or creates, mode 0600, its folder 0700) the store at `file`. A damaged file (not a
    // database, a malformed one, tables of another layout, a folder in its place) is kept as
    // "<file>.corrupt" and a new store started; `notice()` then says so.
    static std::unique_ptr<NotificationStore> open(const std::filesystem::path& file, std::string* error);
    ~NotificationStore();
    NotificationStore(const NotificationStore&) = delete;
    NotificationStore& operator=(const NotificationStore&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Whether the file at path() and its journal are still the ones this store opened: false once
    // the file was replaced (by a rename, a link, a new file after a removal, or set aside as
    // damaged by another program) or its journal was removed. Such a store is of no use: the
    // caller opens the path again. Closed, it leaves the journal at the path alone (it may be the
    // new file's).
    bool isStillOnDisk() const;
    // What opening had to mend (a damaged file set aside), else empty.
    const std::string& notice() const { return notice_; }

    // Adds the request, or replaces the one with its identifier (which becomes pending again).
    // Refuses (false, `error`) a trigger whose zone is unknown or an empty identifier. `addedAt` is
    // the moment of adding: a request whose instant already lay in the past then never fires.
    bool addRequest(const NotificationRequest& request, Instant addedAt, std::string* error = nullptr);
    // Replaces every pending request with `requests` in one transaction, so two programs running
    // their daily pass at once leave one set, not both. Requests that fell due by `addedAt` and
    // were not told yet stay (a machine that slept tells them when it looks). Refused requests (see addRequest) are
    // left out and named in `error` (false); the others are stored.
    bool replaceAllPending(const std::vector<NotificationRequest>& requests, Instant addedAt,
                           std::string* error = nullptr);
    bool removeAllPending(std::string* error = nullptr);
    bool removePending(const std::vector<std::string>& identifiers, std::string* error = nullptr);
    bool removeDelivered(const std::vector<std::string>& identifiers, std::string* error = nullptr);
    // By instant, then identifier.
    std::vector<NotificationRequest> pendingRequests() const;
    // By delivery date.
    std::vector<DeliveredNotification> deliveredNotifications() const;

    // The earliest instant a pending request can be claimed (its fire date, or the end of the
    // lease of one being shown); none when nothing will fire.
    std::optional<Instant> nextFireDate() const;
    // Marks every request due at `now` delivered (at `now`) and returns them, in one transaction.
    // Requests more than `staleAfterSeconds` overdue are dropped instead (a machine that was off).
    std::vector<NotificationRequest> claimDueRequests(Instant now, double staleAfterSeconds);
    // Claims every due request nobody holds for `leaseSeconds` and returns them, in one
    // transaction: they stay pending, so each is shown by one program, and become due again when
    // the lease ends unless markDelivered (shown) or releaseLease (could not be shown) came first.
    std::vector<NotificationRequest> leaseDueRequests(Instant now, double staleAfterSeconds, double leaseSeconds);
    bool markDelivered(const std::string& identifier, Instant at, std::string* error = nullptr);
    bool releaseLease(const std::string& identifier, std::string* error = nullptr);
    // Keeps a request this program holds claimed until `until` (it waits behind other alerts).
    bool extendLease(const std::string& identifier, Instant until, std::string* error = nullptr);

    NotificationAuthorizationStatus authorizationStatus() const;
    bool setAuthorizationStatus(NotificationAuthorizationStatus status, std::string* error = nullptr);

    std::string lastError() const;

private:
    NotificationStore();
    bool setLease(const std::string& identifier, std::optional<Instant> until, std::string* error);
    std::vector<NotificationRequest> claimDue(Instant now, double staleAfterSeconds,
                                              std::optional<double> leaseSeconds);
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::filesystem::path path_;
    std::string notice_;
};

} // namespace tarvo
