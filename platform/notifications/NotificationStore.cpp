/*
 * Keeps notification requests and one authorisation setting in an SQLite file that several
 * processes may share. `open` runs `Impl::openFile` (file checks, WAL mode, schema, added columns,
 * layout and integrity checks); a file found damaged is set aside under a lock file and a new one
 * is started. Every change takes the per-store mutex and runs inside `Impl::transaction`, whose
 * `BEGIN IMMEDIATE` makes writers from all processes take turns. That is why `claimDue` can select
 * due rows and mark, lease or drop them without another process claiming the same row. `noteFiles`
 * records the device and inode of the file and its journals so `isStillOnDisk` and the destructor
 * can tell when the path now names another file.
 */
#include "platform/notifications/NotificationStore.h"

#include "platform/system/FileUtilities.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <system_error>
#include <utility>

namespace tarvo {

// A stored instant is used as it is, or as none when invalid; only without one is the instant
// computed from the components in the named zone. Requests read back by readRequest always carry
// the stored `fire_at`, so their zone is not looked up again.
std::optional<Instant> CalendarNotificationTrigger::fireDate() const {
    if (fireInstant)
        return fireInstant->isValid() ? fireInstant : std::nullopt;
    const std::optional<TimeZone> zone = TimeZone::named(timeZoneIdentifier);
    if (!zone)
        return std::nullopt;
    const Instant at = Calendar(*zone).dateFromComponents(dateComponents);
    if (!at.isValid())
        return std::nullopt;
    return at;
}

namespace {

// `delivered_at` NULL marks a pending row; `claimed_until` is the end of a lease taken by
// leaseDueRequests. Instants are seconds since 1970 as REAL. The partial index covers only pending
// rows, the ones claiming scans.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS requests (
    identifier   TEXT PRIMARY KEY NOT NULL,
    title        TEXT NOT NULL,
    body         TEXT NOT NULL,
    sound        TEXT NOT NULL,
    year         INTEGER NOT NULL,
    month        INTEGER NOT NULL,
    day          INTEGER NOT NULL,
    hour         INTEGER NOT NULL,
    minute       INTEGER NOT NULL,
    second       INTEGER NOT NULL,
    time_zone    TEXT NOT NULL,
    fire_at      REAL NOT NULL,
    added_at     REAL NOT NULL,
    delivered_at REAL,
    claimed_until REAL,
    thread       TEXT NOT NULL DEFAULT '',
    past_body    TEXT NOT NULL DEFAULT '',
    event_at     REAL
);
CREATE INDEX IF NOT EXISTS requests_by_fire ON requests(fire_at) WHERE delivered_at IS NULL;
CREATE TABLE IF NOT EXISTS settings (
    key   TEXT PRIMARY KEY NOT NULL,
    value INTEGER NOT NULL
);
)sql";

// Long enough for a writer's transaction; delivery waits for it on the centre's worker thread,
// never on the GUI thread.
constexpr int kBusyTimeoutMilliseconds = 5000;

// Order matters: readRequest reads these by index 0 to 14, claimDue reads `fire_at` as column 11,
// and deliveredNotifications appends `delivered_at` as column 15.
constexpr const char* kRequestColumns = "identifier, title, body, sound, year, month, day, hour, minute, second, "
                                        "time_zone, fire_at, thread, past_body, event_at";
// The column after kRequestColumns.
constexpr int kAfterRequestColumns = 15;

// Columns added to the requests table since its first layout, and how.
constexpr std::pair<const char*, const char*> kAddedColumns[] = {
    {"claimed_until", "ALTER TABLE requests ADD COLUMN claimed_until REAL"},
    {"thread", "ALTER TABLE requests ADD COLUMN thread TEXT NOT NULL DEFAULT ''"},
    {"past_body", "ALTER TABLE requests ADD COLUMN past_body TEXT NOT NULL DEFAULT ''"},
    {"event_at", "ALTER TABLE requests ADD COLUMN event_at REAL"},
};

// A prepared statement, finalised with its owner.
class Statement {
public:
    // When preparing fails, `stmt_` stays null and ok() reports it; finalising a null statement
    // does nothing, so the destructor needs no check.
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool ok() const { return stmt_ != nullptr; }
    sqlite3_stmt* get() const { return stmt_; }
    void bind(int i, const std::string& text) {
        // SQLITE_TRANSIENT has SQLite copy the text, so the string need not outlive the binding.
        sqlite3_bind_text(stmt_, i, text.data(), int(text.size()), SQLITE_TRANSIENT);
    }
    void bind(int i, double v) { sqlite3_bind_double(stmt_, i, v); }
    void bind(int i, int v) { sqlite3_bind_int(stmt_, i, v); }
    int step() { return sqlite3_step(stmt_); }
    // Clearing the bindings matters for reuse: a parameter left unbound reads as NULL, so `?16` of
    // a request without an event date does not keep the previous request's date.
    void reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    std::string text(int column) const {
        // A NULL column gives a null pointer and so an empty string; the byte count keeps text
        // with embedded zero bytes whole.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return p ? std::string(p, std::size_t(sqlite3_column_bytes(stmt_, column))) : std::string();
    }
    int integer(int column) const { return sqlite3_column_int(stmt_, column); }
    double real(int column) const { return sqlite3_column_double(stmt_, column); }
    bool isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// Expects the columns in kRequestColumns order. A stored request never repeats, and a NULL
// `event_at` leaves the event date empty.
NotificationRequest readRequest(const Statement& s) {
    NotificationRequest r;
    r.identifier = s.text(0);
    r.content.title = s.text(1);
    r.content.body = s.text(2);
    r.content.sound = s.text(3);
    DateComponents& c = r.trigger.dateComponents;
    c.year = s.integer(4);
    c.month = s.integer(5);
    c.day = s.integer(6);
    c.hour = s.integer(7);
    c.minute = s.integer(8);
    c.second = s.integer(9);
    r.trigger.timeZoneIdentifier = s.text(10);
    r.trigger.fireInstant = Instant(s.real(11));
    r.trigger.repeats = false;
    r.content.threadIdentifier = s.text(12);
    r.content.pastBody = s.text(13);
    if (!s.isNull(14))
        r.content.eventDate = Instant(s.real(14));
    return r;
}

} // namespace

namespace {

// Damaged leads open() to set the file aside and start anew; Failed only reports, leaving the file
// where it is.
enum class OpenOutcome { Opened, Damaged, Failed };

// Reads `sql` to its end; false when it cannot be prepared (a column or table missing).
bool compiles(sqlite3* db, const char* sql) {
    // Preparing alone checks that every named table and column exists; nothing is run.
    Statement s(db, sql);
    return s.ok();
}

// Whether SQLite's error means the file is not a usable store of ours (as opposed to a lock, a
// permission or a full disk, which pass).
bool isDamage(int code) {
    // Extended result codes are on (see openFile), so the low byte gives the primary code: an
    // extended corruption code still counts as SQLITE_CORRUPT.
    switch (code & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
    case SQLITE_ERROR: // the schema does not fit: a table of another layout, a view, ...
        return true;
    default:
        return false;
    }
}

} // namespace

// Which file a path names (device and inode), following links; none when there is none.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};
// stat follows links, so a link and its target give one identity; a missing path gives none.
std::optional<FileIdentity> identityOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino};
}

// The mutex serialises this store's calls within one process; other processes are kept in order by
// SQLite's file locks.
struct NotificationStore::Impl {
    mutable std::mutex mutex;
    sqlite3* db = nullptr;
    // The files opened: the database, and its journal and shared index as SQLite names them (next
    // to the file a link points to). A journal not there yet is taken when it first appears.
    std::optional<FileIdentity> file;
    // Index 0 is the WAL file and index 1 the shared-memory index. `journals` is mutable because
    // filesUnchanged adopts a journal that appeared after opening.
    std::string journalPaths[2];
    mutable std::optional<FileIdentity> journals[2];
    mutable std::string lastError;
    // Adding is the hot path (a scheduling run adds dozens): its statement is prepared once.
    std::unique_ptr<Statement> upsert;

    // The cached statement is finalised first: sqlite3_close_v2 only defers closing while a
    // statement is still unfinalised.
    ~Impl() {
        upsert.reset();
        if (db)
            sqlite3_close_v2(db);
    }

    // Notes the files the connection uses, once it is open.
    void noteFiles(const std::filesystem::path& path) {
        // The journal names come from the filename SQLite reports for the main database, not from
        // `path`, so they match the files SQLite itself uses.
        file = identityOf(path.string());
        const char* name = sqlite3_db_filename(db, "main");
        if (!name || !*name)
            return;
        journalPaths[0] = sqlite3_filename_wal(name);
        journalPaths[1] = std::string(name) + "-shm";
        for (int i = 0; i < 2; ++i)
            journals[i] = identityOf(journalPaths[i]);
    }
    // False when nothing was noted or the path now names another file. A journal absent at opening
    // is adopted the first time it is seen. One that was noted and is now gone or different gives
    // false: noted inode 7, now missing (none) → not equal → false.
    bool filesUnchanged(const std::filesystem::path& path) const {
        if (!file || identityOf(path.string()) != file)
            return false;
        for (int i = 0; i < 2; ++i) {
            if (journalPaths[i].empty())
                continue;
            const std::optional<FileIdentity> now = identityOf(journalPaths[i]);
            if (!journals[i])
                journals[i] = now;
            else if (now != journals[i])
                return false;
        }
        return true;
    }

    // sqlite3_exec runs every statement in `sql`, which kSchema needs for its several statements;
    // SQLite's own message is preferred and then freed.
    bool exec(const char* sql, std::string* error) const {
        char* message = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK)
            return true;
        fail(message ? message : sqlite3_errmsg(db), error);
        sqlite3_free(message);
        return false;
    }
    // `lastError` is kept even when the caller passes no `error`.
    void fail(const std::string& message, std::string* error) const {
        lastError = message;
        if (error)
            *error = message;
    }
    bool failStatement(std::string* error) const {
        fail(sqlite3_errmsg(db), error);
        return false;
    }

    // Adds or replaces one request inside the caller's transaction; false (with `error`) for a
    // request refused or a failed statement.
    bool insert(const NotificationRequest& request, Instant addedAt, std::string* error);
    // Opens `file`, makes the tables and checks their layout.
    OpenOutcome openFile(const std::filesystem::path& file, std::string* message);

    // Runs `body` inside one write transaction; commits when it returns true.
    template <class Body> bool transaction(std::string* error, Body&& body) {
        // IMMEDIATE takes the write lock at the start, so a second writer waits here (up to the
        // busy timeout) rather than failing later when it would upgrade a read to a write.
        if (!exec("BEGIN IMMEDIATE", error))
            return false;
        if (!body()) {
            exec("ROLLBACK", nullptr);
            return false;
        }
        // A failed COMMIT leaves the transaction open, so it is rolled back before returning.
        if (!exec("COMMIT", error)) {
            exec("ROLLBACK", nullptr);
            return false;
        }
        // Only a committed transaction clears the error; a refused or failed one leaves its
        // message for lastError().
        lastError.clear();
        return true;
    }
};

// Private: stores come only from open(), which returns null rather than an unopened store.
NotificationStore::NotificationStore() : impl_(std::make_unique<Impl>()) {}

// The file check runs here, before `impl_` and with it the connection is destroyed; the setting
// must be in place before the close.
NotificationStore::~NotificationStore() {
    // Folding this journal into the file and removing it by name, as a last connection does on
    // closing, would write old pages into a file that is not this one and remove its journal.
    if (impl_ && impl_->db && !isStillOnDisk())
        sqlite3_db_config(impl_->db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
}

// Locked because filesUnchanged may record a journal's identity.
bool NotificationStore::isStillOnDisk() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->filesUnchanged(path_);
}

// A null return means no store; the reason goes to `error` when given.
std::unique_ptr<NotificationStore> NotificationStore::open(const std::filesystem::path& file, std::string* error) {
    auto fail = [&](const std::string& message) -> std::unique_ptr<NotificationStore> {
        if (error)
            *error = message;
        return nullptr;
    };
    std::string folderError;
    const std::filesystem::path folder = file.parent_path();
    // An empty parent means a bare file name in the current folder, which needs no folder made.
    if (!folder.empty() && !makePrivateFolder(folder, &folderError))
        return fail(folderError);

    // `new` rather than make_unique because the constructor is private.
    std::unique_ptr<NotificationStore> store(new NotificationStore());
    store->path_ = file;
    std::string message;
    OpenOutcome outcome = store->impl_->openFile(file, &message);
    if (outcome == OpenOutcome::Damaged) {
        // One process sets the damaged file aside; the others, waiting here, then find the new one.
        std::filesystem::path lockFile = file;
        lockFile += ".lock";
        FileLock lock(lockFile);
        // Replacing Impl closes the first connection before the retry, so the retry sees a file
        // another process may already have set aside and replaced.
        store->impl_ = std::make_unique<Impl>();
        std::string again;
        outcome = store->impl_->openFile(file, &again);
        if (outcome == OpenOutcome::Damaged) {
            // Again the connection to the damaged file is closed before the file is moved.
            store->impl_ = std::make_unique<Impl>();
            const std::filesystem::path aside = setAsideAsCorrupt(file);
            if (aside.empty())
                return fail(file.string() + " is damaged (" + message + ") and cannot be moved aside");
            // The damaged file's journal goes with it; its index of shared memory is rebuilt.
            std::filesystem::path wal = file, walAside = aside, shm = file;
            // The journal follows the file under the same new name plus "-wal"; `ec` absorbs
            // errors, so a missing journal or index is not an error.
            wal += "-wal";
            walAside += "-wal";
            shm += "-shm";
            std::error_code ec;
            std::filesystem::rename(wal, walAside, ec);
            std::filesystem::remove(shm, ec);
            // Built before the reopen below overwrites `message`, so the notice names the original
            // damage.
            store->notice_ = "The reminders database " + file.string() + " was damaged (" + message +
                             "); it is kept as " + aside.string() + " and a new one was started.";
            // Reopening creates a new, empty file at the path; if this fails, its reason replaces
            // the damage reason in the error.
            outcome = store->impl_->openFile(file, &message);
        } else {
            // The second attempt found no damage, so its own reason (if any) is the one reported.
            message = again;
        }
    }
    if (outcome != OpenOutcome::Opened)
        return fail(file.string() + ": " + message);
    // Identities are recorded only after a successful open; the returned store compares against
    // these.
    store->impl_->noteFiles(file);
    return store;
}

// The connection is left in `db` even when opening fails; Impl's destructor closes it.
OpenOutcome NotificationStore::Impl::openFile(const std::filesystem::path& file, std::string* message) {
    Impl& impl = *this;
    struct stat info {};
    // A path that exists but is not a regular file, such as a folder, counts as damage so that it
    // is set aside. stat follows links, so a link to a regular file passes.
    if (::stat(file.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        *message = "not a regular file";
        return OpenOutcome::Damaged;
    }
    // Made (or narrowed) to 0600 before SQLite opens it; its journal files take the same mode.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        *message = "cannot open: " + std::generic_category().message(errno);
        return OpenOutcome::Failed;
    }
    ::fchmod(fd, 0600);
    ::close(fd);
    // FULLMUTEX opens the connection in SQLite's serialised mode.
    if (sqlite3_open_v2(file.c_str(), &impl.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        *message = impl.db ? sqlite3_errmsg(impl.db) : "out of memory";
        return OpenOutcome::Failed;
    }
    // Extended codes make sqlite3_errcode more precise; isDamage masks them back to primary codes.
    sqlite3_extended_result_codes(impl.db, 1);
    sqlite3_busy_timeout(impl.db, kBusyTimeoutMilliseconds);
    // The message and the outcome both come from the connection's last error.
    auto failed = [&]() {
        *message = sqlite3_errmsg(impl.db);
        return isDamage(sqlite3_errcode(impl.db)) ? OpenOutcome::Damaged : OpenOutcome::Failed;
    };
    if (!impl.exec("PRAGMA journal_mode=WAL", nullptr) || !impl.exec("PRAGMA synchronous=NORMAL", nullptr) ||
        !impl.exec(kSchema, nullptr))
        return failed();
    // Stores written by earlier versions lack the later columns.
    for (const auto& [column, add] : kAddedColumns)
        if (!compiles(impl.db, (std::string("SELECT ") + column + " FROM requests LIMIT 0").c_str()) &&
            !impl.exec(add, nullptr))
            return failed();
    // After the additions above, any missing column can only be one of the first layout, or a
    // table of another kind, so the file is treated as not ours.
    if (!compiles(impl.db, "SELECT identifier, title, body, sound, year, month, day, hour, minute, second, time_zone, "
                           "fire_at, added_at, delivered_at, claimed_until, thread, past_body, event_at FROM "
                           "requests LIMIT 0") ||
        !compiles(impl.db, "SELECT key, value FROM settings LIMIT 0")) {
        *message = "its tables have another layout";
        return OpenOutcome::Damaged;
    }
    // quick_check(1) reports at most one problem; its first row reads "ok" when it finds none.
    Statement check(impl.db, "PRAGMA quick_check(1)");
    if (!check.ok() || check.step() != SQLITE_ROW)
        return failed();
    if (check.text(0) != "ok") {
        *message = check.text(0);
        return OpenOutcome::Damaged;
    }
    return OpenOutcome::Opened;
}

namespace {
// Why a request cannot be stored, or nothing when it can.
std::optional<std::string> refusalOf(const NotificationRequest& request) {
    // An empty identifier cannot be replaced or removed by identifier, so it is refused; so is any
    // trigger for which fireDate() gives no instant.
    if (request.identifier.empty())
        return "a notification request needs an identifier";
    if (!request.trigger.fireDate())
        return "unknown time zone \"" + request.trigger.timeZoneIdentifier + "\"";
    return std::nullopt;
}
} // namespace

// The upsert is prepared on first use and kept. If preparing fails it is dropped, so the next call
// tries again. On a conflict every field is replaced and the delivery and lease are cleared, so a
// delivered or leased request becomes pending anew.
bool NotificationStore::Impl::insert(const NotificationRequest& request, Instant addedAt, std::string* error) {
    const std::optional<Instant> fire = request.trigger.fireDate();
    if (!upsert)
        upsert = std::make_unique<Statement>(
            db, "INSERT INTO requests (identifier, title, body, sound, year, month, day, hour, minute, second, "
                "time_zone, fire_at, added_at, delivered_at, thread, past_body, event_at) VALUES (?1, ?2, ?3, ?4, ?5, "
                "?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, NULL, ?14, ?15, ?16) ON CONFLICT(identifier) DO UPDATE SET "
                "title = excluded.title, body = excluded.body, thread = excluded.thread, "
                "past_body = excluded.past_body, event_at = excluded.event_at, "
                "sound = excluded.sound, year = excluded.year, month = excluded.month, day = excluded.day, "
                "hour = excluded.hour, minute = excluded.minute, second = excluded.second, "
                "time_zone = excluded.time_zone, fire_at = excluded.fire_at, added_at = excluded.added_at, "
                "delivered_at = NULL, claimed_until = NULL");
    Statement& s = *upsert;
    if (!s.ok()) {
        upsert.reset();
        return failStatement(error);
    }
    s.reset();
    const DateComponents& c = request.trigger.dateComponents;
    s.bind(1, request.identifier);
    s.bind(2, request.content.title);
    s.bind(3, request.content.body);
    s.bind(4, request.content.sound);
    s.bind(5, c.year);
    s.bind(6, c.month);
    s.bind(7, c.day);
    s.bind(8, c.hour);
    s.bind(9, c.minute);
    s.bind(10, c.second);
    s.bind(11, request.trigger.timeZoneIdentifier);
    // Callers pass only requests refusalOf accepted, so `fire` is present here.
    s.bind(12, fire ? fire->secondsSince1970() : 0.0);
    s.bind(13, addedAt.secondsSince1970());
    s.bind(14, request.content.threadIdentifier);
    s.bind(15, request.content.pastBody);
    // Without an event date `?16` stays unbound and so is stored as NULL, since reset() cleared
    // the bindings.
    if (request.content.eventDate)
        s.bind(16, request.content.eventDate->secondsSince1970());
    // failStatement returns false, so `done` is true only for SQLITE_DONE; the error is recorded
    // otherwise.
    const bool done = s.step() == SQLITE_DONE || failStatement(error);
    s.reset();
    return done;
}

// The refusal is checked before any transaction starts. A request whose instant is before
// `addedAt` (fire 900, added 1000) is stored but never due, because claiming requires `fire_at >=
// added_at`.
bool NotificationStore::addRequest(const NotificationRequest& request, Instant addedAt, std::string* error) {
    std::lock_guard lock(impl_->mutex);
    if (const auto refusal = refusalOf(request)) {
        impl_->fail(*refusal, error);
        return false;
    }
    return impl_->transaction(error, [&] { return impl_->insert(request, addedAt, error); });
}

// Refused requests do not stop the others: with two refused, both reasons are joined with "; ",
// the rest are stored, and the call still returns false.
bool NotificationStore::replaceAllPending(const std::vector<NotificationRequest>& requests, Instant addedAt,
                                          std::string* error) {
    std::lock_guard lock(impl_->mutex);
    std::string refusals;
    std::vector<const NotificationRequest*> accepted;
    for (const NotificationRequest& request : requests) {
        if (const auto refusal = refusalOf(request))
            refusals += (refusals.empty() ? "" : "; ") + *refusal;
        else
            accepted.push_back(&request);
    }
    const bool stored = impl_->transaction(error, [&] {
        // What fell due and was not told yet stays: it is told (as missed) by the next look.
        Statement clear(impl_->db, "DELETE FROM requests WHERE delivered_at IS NULL AND "
                                   "NOT (fire_at >= added_at AND fire_at <= ?1)");
        if (!clear.ok())
            return impl_->failStatement(error);
        clear.bind(1, addedAt.secondsSince1970());
        if (clear.step() != SQLITE_DONE)
            return impl_->failStatement(error);
        for (const NotificationRequest* request : accepted)
            if (!impl_->insert(*request, addedAt, error))
                return false; // nothing changes
        return true;
    });
    if (!stored)
        return false;
    if (refusals.empty())
        return true;
    // Reported after the commit, which had cleared lastError.
    impl_->fail(refusals, error);
    return false;
}

// Delivered rows stay; only pending ones go.
bool NotificationStore::removeAllPending(std::string* error) {
    std::lock_guard lock(impl_->mutex);
    return impl_->transaction(error, [&] {
        Statement s(impl_->db, "DELETE FROM requests WHERE delivered_at IS NULL");
        return (s.ok() && s.step() == SQLITE_DONE) || impl_->failStatement(error);
    });
}

namespace {
// One statement serves every identifier, reset between them. An identifier with no matching row is
// not an error, and an empty list deletes nothing and returns true.
bool deleteEach(sqlite3* db, const char* sql, const std::vector<std::string>& identifiers) {
    Statement s(db, sql);
    if (!s.ok())
        return false;
    for (const std::string& id : identifiers) {
        s.bind(1, id);
        if (s.step() != SQLITE_DONE)
            return false;
        s.reset();
    }
    return true;
}
} // namespace

// A delivered row with the same identifier is left alone.
bool NotificationStore::removePending(const std::vector<std::string>& identifiers, std::string* error) {
    std::lock_guard lock(impl_->mutex);
    return impl_->transaction(error, [&] {
        return deleteEach(impl_->db, "DELETE FROM requests WHERE identifier = ?1 AND delivered_at IS NULL",
                          identifiers) ||
               impl_->failStatement(error);
    });
}

// A pending row with the same identifier is left alone.
bool NotificationStore::removeDelivered(const std::vector<std::string>& identifiers, std::string* error) {
    std::lock_guard lock(impl_->mutex);
    return impl_->transaction(error, [&] {
        return deleteEach(impl_->db, "DELETE FROM requests WHERE identifier = ?1 AND delivered_at IS NOT NULL",
                          identifiers) ||
               impl_->failStatement(error);
    });
}

// Includes leased rows and rows that will never fire. A statement that cannot be prepared gives an
// empty list, the same as no requests.
std::vector<NotificationRequest> NotificationStore::pendingRequests() const {
    std::lock_guard lock(impl_->mutex);
    std::vector<NotificationRequest> out;
    const std::string sql = std::string("SELECT ") + kRequestColumns +
                            " FROM requests WHERE delivered_at IS NULL ORDER BY fire_at, identifier";
    Statement s(impl_->db, sql.c_str());
    if (!s.ok())
        return out;
    while (s.step() == SQLITE_ROW)
        out.push_back(readRequest(s));
    return out;
}

// `delivered_at` is read from the column after kRequestColumns.
std::vector<DeliveredNotification> NotificationStore::deliveredNotifications() const {
    std::lock_guard lock(impl_->mutex);
    std::vector<DeliveredNotification> out;
    const std::string sql =
        std::string("SELECT ") + kRequestColumns +
        ", delivered_at FROM requests WHERE delivered_at IS NOT NULL ORDER BY delivered_at, identifier";
    Statement s(impl_->db, sql.c_str());
    if (!s.ok())
        return out;
    while (s.step() == SQLITE_ROW)
        out.push_back(DeliveredNotification{readRequest(s), Instant(s.real(kAfterRequestColumns))});
    return out;
}

// For each row, the later of its fire time and its lease end: fire 100 with a lease to 160 gives
// 160; fire 100 without a lease gives 100. Rows that can never fire are skipped.
std::optional<Instant> NotificationStore::nextFireDate() const {
    std::lock_guard lock(impl_->mutex);
    // A request being shown by someone can be taken again once their lease ends.
    Statement s(impl_->db, "SELECT MIN(MAX(fire_at, COALESCE(claimed_until, fire_at))) FROM requests "
                           "WHERE delivered_at IS NULL AND fire_at >= added_at");
    if (!s.ok() || s.step() != SQLITE_ROW || s.isNull(0))
        return std::nullopt;
    return Instant(s.real(0));
}

// One body serves both claiming modes; `leaseSeconds` chooses between leasing and marking
// delivered.
std::vector<NotificationRequest> NotificationStore::claimDue(Instant now, double staleAfterSeconds,
                                                             std::optional<double> leaseSeconds) {
    std::lock_guard lock(impl_->mutex);
    std::vector<NotificationRequest> claimed;
    const double at = now.secondsSince1970();
    const bool ok = impl_->transaction(nullptr, [&] {
        // A row is due when it fired by now, was valid when added, and is not held by a lease that
        // is still running.
        const std::string sql = std::string("SELECT ") + kRequestColumns +
                                " FROM requests WHERE delivered_at IS NULL AND fire_at >= added_at AND "
                                "fire_at <= ?1 AND (claimed_until IS NULL OR claimed_until <= ?1) "
                                "ORDER BY fire_at, identifier";
        Statement due(impl_->db, sql.c_str());
        Statement mark(impl_->db, leaseSeconds ? "UPDATE requests SET claimed_until = ?2 WHERE identifier = ?1 AND "
                                                 "delivered_at IS NULL"
                                               : "UPDATE requests SET delivered_at = ?2, claimed_until = NULL "
                                                 "WHERE identifier = ?1 AND delivered_at IS NULL");
        Statement drop(impl_->db, "DELETE FROM requests WHERE identifier = ?1 AND delivered_at IS NULL");
        if (!due.ok() || !mark.ok() || !drop.ok())
            return impl_->failStatement(nullptr);
        due.bind(1, at);
        std::vector<std::pair<NotificationRequest, double>> rows;
        // Every due row is read before any is changed, so the updates do not run under an open
        // SELECT on the same table.
        while (due.step() == SQLITE_ROW)
            rows.emplace_back(readRequest(due), due.real(11));
        for (const auto& [request, fireAt] : rows) {
            // Example: now 10000, fired at 9000 with `staleAfterSeconds` 600 → 1000 over →
            // dropped; fired at 9700 → 300 → claimed.
            const bool stale = at - fireAt > staleAfterSeconds;
            Statement& change = stale ? drop : mark;
            change.bind(1, request.identifier);
            // Only `mark` has a second parameter: the lease end, or the delivery instant.
            if (!stale)
                change.bind(2, leaseSeconds ? at + *leaseSeconds : at);
            if (change.step() != SQLITE_DONE)
                return impl_->failStatement(nullptr);
            // Only a row the statement actually changed is returned.
            const bool changed = sqlite3_changes(impl_->db) == 1;
            change.reset();
            if (changed && !stale)
                claimed.push_back(request);
        }
        return true;
    });
    // A failure rolls back every change, so no request is returned as claimed; the reason is only
    // in lastError().
    if (!ok)
        claimed.clear();
    return claimed;
}

std::vector<NotificationRequest> NotificationStore::claimDueRequests(Instant now, double staleAfterSeconds) {
    return claimDue(now, staleAfterSeconds, std::nullopt);
}

std::vector<NotificationRequest> NotificationStore::leaseDueRequests(Instant now, double staleAfterSeconds,
                                                                     double leaseSeconds) {
    return claimDue(now, staleAfterSeconds, leaseSeconds);
}

// An unknown or already delivered identifier changes nothing and still counts as success.
bool NotificationStore::markDelivered(const std::string& identifier, Instant at, std::string* error) {
    std::lock_guard lock(impl_->mutex);
    return impl_->transaction(error, [&] {
        Statement s(impl_->db, "UPDATE requests SET delivered_at = ?2, claimed_until = NULL "
                               "WHERE identifier = ?1 AND delivered_at IS NULL");
        if (!s.ok())
            return impl_->failStatement(error);
        s.bind(1, identifier);
        s.bind(2, at.secondsSince1970());
        return s.step() == SQLITE_DONE || impl_->failStatement(error);
    });
}

bool NotificationStore::releaseLease(const std::string& identifier, std::string* error) {
    return setLease(identifier, std::nullopt, error);
}

bool NotificationStore::extendLease(const std::string& identifier, Instant until, std::string* error) {
    return setLease(identifier, until, error);
}

// Extending only touches a row that still holds a lease, so a released, expired-and-cleared or
// delivered row is not re-leased. Releasing clears the lease, so an overdue row is due again at
// once.
bool NotificationStore::setLease(const std::string& identifier, std::optional<Instant> until, std::string* error) {
    std::lock_guard lock(impl_->mutex);
    return impl_->transaction(error, [&] {
        Statement s(impl_->db, until ? "UPDATE requests SET claimed_until = ?2 WHERE identifier = ?1 AND "
                                       "delivered_at IS NULL AND claimed_until IS NOT NULL"
                                     : "UPDATE requests SET claimed_until = NULL WHERE identifier = ?1 AND "
                                       "delivered_at IS NULL");
        if (!s.ok())
            return impl_->failStatement(error);
        s.bind(1, identifier);
        if (until)
            s.bind(2, until->secondsSince1970());
        return s.step() == SQLITE_DONE || impl_->failStatement(error);
    });
}

// Stored 1 reads as Denied and 2 as Authorized; anything else, or no row, reads as NotDetermined.
NotificationAuthorizationStatus NotificationStore::authorizationStatus() const {
    std::lock_guard lock(impl_->mutex);
    Statement s(impl_->db, "SELECT value FROM settings WHERE key = 'authorization'");
    if (!s.ok() || s.step() != SQLITE_ROW)
        return NotificationAuthorizationStatus::NotDetermined;
    switch (s.integer(0)) {
    case 1:
        return NotificationAuthorizationStatus::Denied;
    case 2:
        return NotificationAuthorizationStatus::Authorized;
    default:
        return NotificationAuthorizationStatus::NotDetermined;
    }
}

bool NotificationStore::setAuthorizationStatus(NotificationAuthorizationStatus status, std::string* error) {
    std::lock_guard lock(impl_->mutex);
    return impl_->transaction(error, [&] {
        // The single 'authorization' row is inserted or overwritten.
        Statement s(impl_->db, "INSERT INTO settings (key, value) VALUES ('authorization', ?1) "
                               "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
        if (!s.ok())
            return impl_->failStatement(error);
        s.bind(1, static_cast<int>(status));
        return s.step() == SQLITE_DONE || impl_->failStatement(error);
    });
}

// A copy, taken under the lock, since other threads may set it.
std::string NotificationStore::lastError() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->lastError;
}

} // namespace tarvo
