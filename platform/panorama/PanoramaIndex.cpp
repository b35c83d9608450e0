/*
 * Caches the tags of each JPEG in an SQLite table, mirrored in an in-memory map keyed by path. The
 * constructor opens or recreates the database, then loads every stored row into rows_. update
 * walks a folder and reads tags only for photos whose size or nanosecond modification time differs
 * from their row. Each new row goes to both the table and the map, and rows under the folder that
 * the walk did not see are removed from both. When no database could be opened, statements fail to
 * prepare, store and erase do nothing, and the map alone serves.
 */
#include "platform/panorama/PanoramaIndex.h"
#include "platform/system/FileUtilities.h"

#include <QDebug>
#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <set>
#include <sqlite3.h>
#include <system_error>

namespace tarvo {

namespace {

// Values of the status column; loadRows reads them back as plain integers, so rows already on disk
// depend on these numbers.
constexpr int kUsable = 0;
constexpr int kNoPosition = 1;
constexpr int kUnreadable = 2;

// The extension is compared case-insensitively, so "A.JPG" and "b.Jpeg" both count; a file without
// an extension is skipped.
bool isJpeg(const std::filesystem::path& p) {
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".jpg" || ext == ".jpeg";
}

// A statement that finalises itself.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    // On a null database or a failed prepare, stmt stays null and callers test the bool conversion
    // before binding; sqlite3_finalize of null is a no-op.
    Statement(sqlite3* db, const char* sql) {
        if (db && sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
            stmt = nullptr;
    }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return stmt != nullptr; }
};

// SQLITE_TRANSIENT makes SQLite copy the bytes, so the string may go away before the step; the
// explicit length keeps embedded NUL bytes.
void bindText(sqlite3_stmt* s, int i, const std::string& text) {
    sqlite3_bind_text(s, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// A NULL column gives an empty string; the byte count is used rather than a search for a
// terminator.
std::string columnText(sqlite3_stmt* s, int i) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(s, i))) : std::string();
}

} // namespace

// Empty variables count as unset; XDG_CACHE_HOME is ignored unless absolute, while
// TARVO_CACHE_HOME is taken as given, relative or not.
std::filesystem::path defaultPanoramaIndexFile() {
    if (const char* own = std::getenv("TARVO_CACHE_HOME"); own && *own)
        return std::filesystem::path(own) / "panoramas.sqlite";
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg && std::filesystem::path(xdg).is_absolute())
        return std::filesystem::path(xdg) / "tarvo" / "panoramas.sqlite";
    return homeDirectory() / ".cache" / "tarvo" / "panoramas.sqlite";
}

// open must come first: loadRows reads through db_, and when db_ is null its statement fails and
// rows_ starts empty.
PanoramaIndex::PanoramaIndex(std::filesystem::path databaseFile) : file_(std::move(databaseFile)) {
    open();
    loadRows();
}

PanoramaIndex::~PanoramaIndex() { sqlite3_close(db_); }

void PanoramaIndex::open() {
    std::error_code ec;
    // The photos' paths and positions are private: 0600 in a 0700 folder (SQLite's journal files
    // take the database's mode).
    makePrivateFolder(file_.parent_path());
    const char* schema = "CREATE TABLE IF NOT EXISTS photos (path TEXT PRIMARY KEY, modified INTEGER NOT NULL, "
                         "size INTEGER NOT NULL, status INTEGER NOT NULL, reason TEXT, latitude REAL, longitude REAL, "
                         "heading REAL, has_heading INTEGER, width INTEGER, height INTEGER)";
    // If the first attempt cannot open the file or apply the schema, the file is renamed aside and
    // the second attempt creates a new one; after two failures db_ stays null.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Creating the file with 0600 before SQLite opens it, then fchmod for a file that already
        // existed with a wider mode, gives mode 0600 whatever the umask.
        if (const int fd = ::open(file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600); fd >= 0) {
            ::fchmod(fd, 0600);
            ::close(fd);
        }
        if (sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                            nullptr) == SQLITE_OK &&
            sqlite3_exec(db_, schema, nullptr, nullptr, nullptr) == SQLITE_OK) {
            // A connection that finds the file locked waits up to 2000 ms instead of failing at
            // once.
            sqlite3_busy_timeout(db_, 2000);
            return;
        }
        qWarning("panorama index %s unusable (%s); starting a new one", file_.c_str(), db_ ? sqlite3_errmsg(db_) : "");
        sqlite3_close(db_);
        db_ = nullptr;
        // A failed rename is only recorded in ec; the next attempt then opens the same file again.
        std::filesystem::rename(file_, std::filesystem::path(file_.string() + ".corrupt"), ec);
    }
}

void PanoramaIndex::loadRows() {
    Statement s(db_, "SELECT path, modified, size, status, reason, latitude, longitude, heading, has_heading, width, "
                     "height FROM photos");
    if (!s)
        return;
    // An error ends the loop just as SQLITE_DONE does, keeping the rows read so far.
    while (sqlite3_step(s.stmt) == SQLITE_ROW) {
        Row row;
        row.modified = sqlite3_column_int64(s.stmt, 1);
        row.size = sqlite3_column_int64(s.stmt, 2);
        row.status = sqlite3_column_int(s.stmt, 3);
        row.reason = columnText(s.stmt, 4);
        row.tags.latitude = sqlite3_column_double(s.stmt, 5);
        row.tags.longitude = sqlite3_column_double(s.stmt, 6);
        row.tags.centreHeading = sqlite3_column_double(s.stmt, 7);
        row.tags.hasHeading = sqlite3_column_int(s.stmt, 8) != 0;
        row.tags.width = sqlite3_column_int(s.stmt, 9);
        row.tags.height = sqlite3_column_int(s.stmt, 10);
        rows_[columnText(s.stmt, 0)] = row;
    }
}

// The path is the primary key, so a re-read photo replaces its earlier row; a failed step is not
// reported.
void PanoramaIndex::store(const std::string& path, const Row& row) {
    Statement s(db_, "INSERT OR REPLACE INTO photos (path, modified, size, status, reason, latitude, longitude, "
                     "heading, has_heading, width, height) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    if (!s)
        return;
    bindText(s.stmt, 1, path);
    sqlite3_bind_int64(s.stmt, 2, row.modified);
    sqlite3_bind_int64(s.stmt, 3, row.size);
    sqlite3_bind_int(s.stmt, 4, row.status);
    bindText(s.stmt, 5, row.reason);
    sqlite3_bind_double(s.stmt, 6, row.tags.latitude);
    sqlite3_bind_double(s.stmt, 7, row.tags.longitude);
    sqlite3_bind_double(s.stmt, 8, row.tags.centreHeading);
    sqlite3_bind_int(s.stmt, 9, row.tags.hasHeading ? 1 : 0);
    sqlite3_bind_int(s.stmt, 10, row.tags.width);
    sqlite3_bind_int(s.stmt, 11, row.tags.height);
    sqlite3_step(s.stmt);
}

void PanoramaIndex::erase(const std::string& path) {
    Statement s(db_, "DELETE FROM photos WHERE path = ?");
    if (!s)
        return;
    bindText(s.stmt, 1, path);
    sqlite3_step(s.stmt);
}

PanoramaIndexResult PanoramaIndex::update(const std::filesystem::path& folder) {
    PanoramaIndexResult result;
    std::error_code ec;
    // The root is made absolute with symlinks resolved in its existing part, so stored paths and
    // the prefix test below agree however the folder was written.
    const std::filesystem::path root = std::filesystem::weakly_canonical(folder, ec);
    if (ec)
        return result;
    std::set<std::string> seen;
    // All stores and erases of one update share one transaction when BEGIN succeeds, instead of
    // each step committing on its own.
    bool inTransaction = db_ && sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;

    std::filesystem::recursive_directory_iterator it(root, std::filesystem::directory_options::skip_permission_denied,
                                                     ec);
    for (const std::filesystem::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
        std::error_code fileError;
        if (!it->is_regular_file(fileError) || !isJpeg(it->path()))
            continue;
        const std::string path = it->path().string();
        // The time is kept in nanoseconds since the clock's epoch; any change to it, or to the
        // size, forces a re-read.
        const auto size = static_cast<std::int64_t>(it->file_size(fileError));
        const auto modified = static_cast<std::int64_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(it->last_write_time(fileError).time_since_epoch())
                .count());
        // If the type, size or time query failed, the file is skipped without being added to seen.
        if (fileError)
            continue;
        seen.insert(path);
        auto found = rows_.find(path);
        // Only new photos and photos whose size or time changed are read; unchanged ones are
        // answered from rows_.
        if (found == rows_.end() || found->second.modified != modified || found->second.size != size) {
            const PanoramaTagsResult read = readPanoramaTags(it->path());
            ++result.tagsRead;
            if (read.readerMissing) { // nothing learnt of the photo: it is read again next time
                result.skipped.push_back(SkippedPhoto{path, read.problem});
                continue;
            }
            Row row;
            row.modified = modified;
            row.size = size;
            if (read.tags) {
                row.status = kUsable;
                row.tags = *read.tags;
            } else {
                row.status = read.unreadable ? kUnreadable : kNoPosition;
                row.reason = read.problem;
                if (read.unreadable)
                    qWarning("panorama photo %s skipped: %s", path.c_str(), read.problem.c_str());
            }
            store(path, row);
            // Keeps rows_ in step with the table and yields the iterator the lines below use for
            // new and re-read photos alike.
            found = rows_.insert_or_assign(path, row).first;
        }
        const Row& row = found->second;
        if (row.status == kUsable)
            result.panoramas.push_back(PanoramaRecord{path, row.tags});
        else
            result.skipped.push_back(SkippedPhoto{path, row.reason});
    }

    // Rows under this folder whose photo is gone.
    const std::string prefix = root.string() + "/";
    // Removes rows whose path starts with the root plus "/" but were not seen in this walk: for
    // root "/p", "/p/a.jpg" can go, "/pics/b.jpg" cannot.
    for (auto row = rows_.begin(); row != rows_.end();) {
        if (row->first.compare(0, prefix.size(), prefix) == 0 && !seen.count(row->first)) {
            erase(row->first);
            // map::erase returns the following element, so the loop goes on from a valid iterator.
            row = rows_.erase(row);
        } else {
            ++row;
        }
    }
    if (inTransaction)
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    // Sorting by path makes the result independent of the order in which the directory is walked.
    auto byPath = [](const auto& a, const auto& b) { return a.path < b.path; };
    std::sort(result.panoramas.begin(), result.panoramas.end(), byPath);
    std::sort(result.skipped.begin(), result.skipped.end(), byPath);
    return result;
}

} // namespace tarvo
